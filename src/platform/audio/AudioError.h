#pragma once
#include <stdexcept>
#include <string>

// Any failure of the audio chain: a file that cannot be opened or decoded, a device
// that cannot play, a file that cannot be written. The text is meant for the user.
class AudioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
