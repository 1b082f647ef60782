// The key-name strings, by the ranges of KEY_NAME_RANGES; the ids of those ranges that name
// nothing are left out.
#include "resources/key_names.h"

// A string's id is the virtual-key code plus the offset of its range: Break is 3 + 536 = 539, and
// F1 is 112 + 487 = 599. Changing an offset in KEY_NAME_RANGES means renumbering the strings of
// that range here.
const StringResource KEY_NAME_STRINGS[] = {
    {539, "Break"},     {544, "BackSpace"},   {545, "Tab"},        {548, "Clear"},
    {549, "Return"},    {563, "ESC"},         {568, "Space Bar"},  {569, "Page Up"},
    {570, "Page Down"}, {571, "End"},         {572, "Home"},       {573, "Left Arrow"},
    {574, "Up Arrow"},  {575, "Right Arrow"}, {576, "Down Arrow"}, {581, "Insert"},
    {582, "Delete"},    {583, "Num 0"},       {584, "Num 1"},      {585, "Num 2"},
    {586, "Num 3"},     {587, "Num 4"},       {588, "Num 5"},      {589, "Num 6"},
    {590, "Num 7"},     {591, "Num 8"},       {592, "Num 9"},      {593, "Num *"},
    {594, "Num +"},     {596, "Num -"},       {597, "Num ."},      {598, "Num /"},
    {599, "F1"},        {600, "F2"},          {601, "F3"},         {602, "F4"},
    {603, "F5"},        {604, "F6"},          {605, "F7"},         {606, "F8"},
    {607, "F9"},        {608, "F10"},         {609, "F11"},        {610, "F12"},
    {611, "F13"},       {612, "F14"},         {613, "F15"},        {614, "F16"},
};

// Counted here because the header declares the array without a size, so sizeof cannot be applied
// to it elsewhere.
const size_t KEY_NAME_STRING_COUNT = sizeof KEY_NAME_STRINGS / sizeof KEY_NAME_STRINGS[0];
