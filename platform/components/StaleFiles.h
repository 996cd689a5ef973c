#pragma once
// What a run that was killed in the middle of a write leaves behind: the writers' temporary files
// and the outbox's scratch folders (named as Paths.h's temporaryNameTemplate makes them). The
// launch drops those older than a few minutes from every folder the program writes: the config
// and temporary folders, the album, outbox, drafts and the components' record folders, and the
// thumbnail cache's entry folders. Only the program's own go: in each folder, a temporary name
// made for a name the program writes there, and a scratch folder only where it makes them and
// when nothing in it is young. Nothing is followed.
//
//   RemoveTemporaryFilesLeftByStoppedRuns();   // once, at launch
//
// The number of files and folders removed (each folder that had any says so on the log).
#include <cstddef>

size_t RemoveTemporaryFilesLeftByStoppedRuns();
