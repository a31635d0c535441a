// The process as the platform gives it: its arguments in UTF-8, the folder of its executable,
// whether its standard streams are a terminal, and their setting up. POSIX systems:
// this_process_posix.cpp; Windows: this_process_win32.cpp (wide arguments, so that Chinese paths
// open; standard output in binary mode, so that a transcript is byte for byte the one Linux writes;
// a console is written in UTF-16, so that it shows Chinese).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tvrhost {

// The arguments after the program's name, in UTF-8.
std::vector<std::string> programArguments(int argc, char** argv);

// The folder of the running executable; empty when the system cannot say.
std::filesystem::path executableFolder();

bool standardInputIsTerminal();
bool standardOutputIsTerminal();

// Called once, first thing: the standard streams as tvrhost writes and reads them.
void prepareStandardStreams();

}  // namespace tvrhost
