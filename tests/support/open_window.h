// What an open window of the headless or any other display shows, found by its template
// name (the newest open window of that name); for checks made while it is open.
#pragma once

#include "platform/win16.h"

#include <cstddef>
#include <string>

std::string ControlText(const char* templateName, int id);
std::string WindowTitle(const char* templateName);
UINT ControlChecked(const char* templateName, int id); // IsDlgButtonChecked
size_t HeadlessBeepCount(); // the beeps the headless display has recorded
