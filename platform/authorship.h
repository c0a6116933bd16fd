// The authorship notice that every tool's banner carries.
#pragma once

namespace platform {

// No "$" inside: a tool that writes its banner through DOS function 09h would stop there.
constexpr char kAuthorshipNotice[] = "(C) 2026 Batch Tools Team";

} // namespace platform
