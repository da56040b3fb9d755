#pragma once

// What several parts of the Linux backend ask of the file system, and the system's text for an error.

#include <string>

namespace platform::linux_backend {

// The system's text for an errno value.
std::string errnoText(int error);

// This process's working folder; empty when it cannot be told.
std::string currentDirectory();

// The folder that holds `path` ("/" for a file at the root); empty when `path` names no folder.
std::string parentFolder(const std::string& path);

// Whether `path` is a regular file that this process may run.
bool isExecutableFile(const std::string& path);

} // namespace platform::linux_backend
