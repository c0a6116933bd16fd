// DIRMARK.COM: the directory marker as a DOS program.
#include "dirmark/dirmark.h"
#include "platform/program.h"

int16_t program_main() {
    return dirmark::run();
}
