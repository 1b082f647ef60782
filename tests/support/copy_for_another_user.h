// Programs of the build for a test that runs them as another user (nobody, when the test
// is root). The build folder may lie where only its owner can enter, a clone in root's
// home or in a private temporary folder, so the programs run from a copy.
#pragma once

#include <string>
#include <vector>

// Copies the programs and every shared library of the build into folder, made readable
// by all; the folder it lies in must let the other user pass. The copies find the copied
// libraries with LD_LIBRARY_PATH set to folder.
void CopyForAnotherUser(const std::vector<std::string>& programs, const std::string& folder);
