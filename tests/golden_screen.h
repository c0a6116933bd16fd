// The golden copies of the screens, with the authorship notice put back in place.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "platform/authorship.h"

// The golden files hold "<notice>" where the banner's notice goes: the one thing taken from the
// code rather than written down in the file.
inline std::string golden_screen(const char* name) {
    std::ifstream file{std::string(GOLDEN_DIR) + "/" + name, std::ios::binary};
    std::stringstream bytes;
    bytes << file.rdbuf();
    std::string text = bytes.str();
    const std::string placeholder = "<notice>";
    text.replace(text.find(placeholder), placeholder.size(), platform::kAuthorshipNotice);
    return text;
}
