// Whole files read and written as bytes, texts cut into lines, folders listed.
#pragma once

#include <string>
#include <vector>

std::string ReadFileBytes(const std::string& path); // empty when the file cannot be read
// Replaces the file, making its folder first when it is missing.
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

std::vector<std::string> SplitLines(const std::string& text); // at LF, CR kept
int CountLines(const std::string& path); // lines in the file, a last one without LF too
// Sorted, no . and ..; none when the folder cannot be read (a process that ended meanwhile).
std::vector<std::string> DirectoryEntries(const std::string& path);
