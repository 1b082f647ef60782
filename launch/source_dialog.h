// What the source files dialog's routines share: its routines and block sizes.
#pragma once

#include "core/state.h"
#include "resources/dirun.h"

void FillDirectoryList(HWND dialog);
void FillFileList(HWND dialog);
void EnterSelectedDirectory(HWND dialog, WORD notification);
// The directory that the selected entry leads to, in listSpec.
void ComposeDirectory(void);
// On OK: the marked files and their directory in resultList and chosenDirectory.
void CollectSelection(HWND dialog);

enum {
    WORK_BLOCK_SIZE = 256,      // selectionText, listSpec, dialogDirectory, fileSpec
    CHOSEN_DIRECTORY_SIZE = 128 // at most 127 characters
};

#define DIRECTORY_ATTRIBUTES (DDL_EXCLUSIVE | DDL_DRIVES | DDL_DIRECTORY)
#define FILE_ATTRIBUTES DDL_READWRITE

#define BLOCK_FLAGS (GMEM_MOVEABLE | GMEM_ZEROINIT)
