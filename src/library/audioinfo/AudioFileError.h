#pragma once
#include <stdexcept>

// A music file could not be opened, positioned or read.
class AudioFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
