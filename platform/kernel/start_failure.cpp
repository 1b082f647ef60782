/*
 * Turns file system checks and errno values into short reasons why a program does not run. One
 * entry point examines a path without starting it; the other explains the error of a start that
 * failed, looking into the file's first bytes or its "#!" line where errno alone is too vague. The
 * second uses the first to examine a script's interpreter.
 */
#include "platform/kernel/start_failure.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvex {
namespace {

// A file that cannot be opened or has fewer than four bytes fails the read and counts as not ELF.
bool IsElf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    char magic[4] = {};
    return file.read(magic, sizeof magic) && std::memcmp(magic,
                                                         "\x7f"
                                                         "ELF",
                                                         4) == 0;
}

// The interpreter a "#!" line names, or empty.
std::string Interpreter(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::string line;
    if (!std::getline(file, line) || line.rfind("#!", 0) != 0)
        return "";
    // Blanks after "#!" are skipped and arguments dropped: "#! /bin/sh -e" gives "/bin/sh".
    size_t start = line.find_first_not_of(" \t", 2);
    if (start == std::string::npos)
        return "";
    size_t end = line.find_first_of(" \t\r", start);
    return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string SystemReason(int error) {
    switch (error) {
    case ENOENT: return "no such file";
    case ENOTDIR: return "no such file (a part of its path is not a folder)";
    case EACCES:
    case EPERM: return "permission denied";
    case ENOMEM:
    case EAGAIN: return "too little memory or too many processes";
    default: return std::strerror(error);
    }
}

} // namespace

std::string UnrunnableReason(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return SystemReason(errno);
    // Told before the access check, since directories usually carry execute bits and would pass
    // it.
    if (S_ISDIR(info.st_mode))
        return "it is a directory";
    if (!S_ISREG(info.st_mode))
        return "not executable (not a regular file)";
    // With mode 0644 nobody may execute, so it says "not executable"; with 0700 and another owner
    // it says "permission denied".
    if (access(path.c_str(), X_OK) != 0)
        return errno == EACCES && !(info.st_mode & 0111) ? "not executable" : SystemReason(errno);
    return "";
}

// A file that exists but whose start says ENOENT names an interpreter that is missing.
std::string StartErrorReason(int error, const std::string& path) {
    if (error == ENOEXEC)
        return IsElf(path) ? "not a program for this machine"
                           : "no interpreter (a script needs a \"#!\" line)";
    std::string interpreter = Interpreter(path);
    if (error == ENOENT && !interpreter.empty())
        return "no interpreter: " + interpreter + " is missing";
    // If the interpreter itself can run, the refusal concerns the script, and the plain reason
    // below is given.
    if (error == EACCES && !interpreter.empty() && !UnrunnableReason(interpreter).empty())
        return "no interpreter: " + interpreter + " cannot run (" + UnrunnableReason(interpreter) +
               ")";
    return SystemReason(error);
}

} // namespace tolvex
