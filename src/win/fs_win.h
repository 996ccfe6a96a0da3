// The file system's parts in one include, for a caller that uses most of them: each part is a
// header of its own.
#pragma once

#include "win/ansi_win.h"
#include "win/error_text_win.h"
#include "win/item_reads_win.h"
#include "win/long_names_win.h"
#include "win/path_forms_win.h"
#include "win/program_file_win.h"
#include "win/rename_win.h"
#include "win/whole_file_win.h"
