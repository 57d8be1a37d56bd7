// The name of an output's temporary file, ".<name>.inkmorph-<pid>-<nonce><check>",
// made and recognised the same way on every platform.
#ifndef INKMORPH_TEMPORARY_NAME_H
#define INKMORPH_TEMPORARY_NAME_H

#include <cstddef>
#include <cstdint>
#include <string>

// The part of a temporary name before the process id for a target called
// `name` in a directory whose names may have `name_max` bytes:
// ".<name>.inkmorph-", with `name` cut (at a character boundary) so that
// the whole temporary name fits whenever a name of name_max bytes does.
std::string temporary_prefix(const std::string& name, long name_max);

// "<pid>-<nonce><check>", to follow the prefix.
std::string temporary_suffix(const std::string& prefix, long pid, std::uint32_t nonce);

// Whether `name` is "<prefix><pid>-<nonce><check>" with the right check;
// sets the process id.
bool parse_temporary_name(const char* name, const std::string& prefix, long* pid);

// Whether `name` is the temporary file of any target, and the pid it carries.
bool looks_temporary(const char* name, long* pid);

// A nonce for a new temporary name from what the platform offers that
// changes (the clocks) and the process id, mixed with a count of the names
// drawn. It need not be secret, only rarely the same twice; a clash is met
// by an exclusive create and another draw.
std::uint32_t mix_nonce(std::uint64_t clock, std::uint64_t other_clock, std::uint64_t pid);

#endif
