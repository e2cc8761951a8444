// The handler of run-time errors nobody else handles: the error's text goes
// to hiba.prn in the working directory and to standard error, "hiba.prn" is
// shown on row 28, and the program ends with exit code 1. The crash marker
// stays, so that the next local start rebuilds the indexes.
#pragma once

#include <exception>
#include <string>

namespace app {

// "Error BASE/5  description: operation" for a runtime error; the
// description of any other exception.
std::string ERRORMESSAGE(const std::exception& e);

// Writes the report and returns the exit code (1). `where` names the
// procedure that was running ("Called from" line).
int DEFERROR(const std::exception& e, const std::string& where);

}  // namespace app
