#pragma once
// Small fixtures for the foundation tests: a private scratch folder, captured log lines,
// environment variables set for one test, what a folder holds, and processes run at once.
#include "platform/foundation/NSLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pellora-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

class LogCapture {
public:
    LogCapture() {
        NSLogSetCaptureHook([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(line);
        });
    }
    ~LogCapture() { NSLogSetCaptureHook(nullptr); }

    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    bool contains(const std::string& text) const {
        for (const auto& line : lines())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Sets (or with nullopt unsets) an environment variable until the end of the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) setenv(name_.c_str(), old_->c_str(), 1);
        else unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

inline std::string contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The names in a folder, sorted.
inline std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// The paths of the entries in a folder whose names start with prefix, sorted; such as the files
// kept aside there as <name>.unreadable-<date>-<time>.
inline std::vector<std::string> entriesStartingWith(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> paths;
    for (const auto& name : namesIn(folder))
        if (name.rfind(prefix, 0) == 0) paths.push_back(folder + "/" + name);
    return paths;
}

// Every entry under a folder, by path: its kind, a link's target, a file's content.
inline std::map<std::string, std::string> folderSnapshot(const std::string& folder) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const auto status = fs::symlink_status(entry.path());
        std::string what = std::to_string(static_cast<int>(status.type()));
        if (fs::is_symlink(status)) what += " -> " + fs::read_symlink(entry.path()).string();
        else if (fs::is_regular_file(status)) what += " " + contentsOf(entry.path());
        entries[entry.path().string()] = what;
    }
    return entries;
}

// Starts count processes of their own; process i calls ready(i) (to read what a program reads
// at its start), waits until all are ready, then all run what ready returned at the same moment,
// as programs started together would. Each is expected to answer true.
inline void runProcessesAtOnce(int count, const std::function<std::function<bool()>(int index)>& ready) {
    int gate[2], done[2];
    ASSERT_EQ(pipe(gate), 0);
    ASSERT_EQ(pipe(done), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < count; ++i) {
        const pid_t child = fork();
        if (child == 0) {
            close(gate[1]);
            close(done[0]);
            auto run = ready(i);
            (void)!write(done[1], "r", 1);
            close(done[1]);
            char byte;
            (void)!read(gate[0], &byte, 1); // until the parent closes its end
            _exit(run() ? 0 : 3);
        }
        EXPECT_NE(child, -1);
        if (child == -1) break;
        children.push_back(child);
    }
    close(done[1]);
    // Each child's byte says it is ready; a child that died before it ends the wait too.
    char byte;
    for (size_t readyOnes = 0; readyOnes < children.size() && read(done[0], &byte, 1) == 1;) ++readyOnes;
    close(done[0]);
    close(gate[0]);
    close(gate[1]);
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}
