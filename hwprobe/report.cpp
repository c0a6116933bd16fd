// The help screen and the report of the six probe codes.
#include "hwprobe/report.h"

namespace hwprobe {

void print_help_and_report(const ProbeCodes&) {}

} // namespace hwprobe
