#pragma once
// What a run that was killed in the middle of a write leaves behind: the writers' temporary files
// and the outbox's scratch folders (named as Paths.h's temporaryNameTemplate makes them). The
// launch drops those older than a few minutes from every folder the program writes: the config,
// data and temporary folders, the album, outbox, drafts and the components' record folders, and
// the thumbnail cache's entry folders. Only names of that pattern go, nothing is followed.
//
//   RemoveTemporaryFilesLeftByStoppedRuns();   // once, at launch
//
// The number of files and folders removed (each folder that had any says so on the log).
#include <cstddef>

size_t RemoveTemporaryFilesLeftByStoppedRuns();
