#pragma once
// What TERM says about a terminal: a dumb one, or none named, draws no cursor
// movements or line clearing, so it gets the plain lines of a pipe.
namespace velmo::cli {

// `term`: the value of TERM, or null when it is not set.
bool TermDrawsEscapes(const char* term);

}  // namespace velmo::cli
