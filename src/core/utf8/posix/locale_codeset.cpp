// The locale's encoding on POSIX systems, from nl_langinfo().
#ifndef _WIN32
#include <langinfo.h>

#include "core/utf8/locale_text.h"

const char* locale_codeset_name() noexcept { return nl_langinfo(CODESET); }
#endif
