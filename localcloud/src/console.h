// Lines for standard output that never hold up the thread that says them.
#pragma once

#include <chrono>
#include <string>

namespace localcloud::console {

// Hands a line to the console's own thread and returns at once. Standard output may be a pipe that nobody
// reads (a test fixture reads only the first line), so while it takes nothing, lines wait in a bounded
// backlog; past it they are dropped and counted, and a line saying how many follows once the console takes
// lines again.
void print(std::string line);

// Waits until every line handed over so far is written, at most `bound`: for the last words before the
// process ends.
void drain(std::chrono::milliseconds bound);

}  // namespace localcloud::console
