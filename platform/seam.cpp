/*
 * Keeps the process-wide list of living seams: constructing a SeamBase adds it, destroying it
 * takes it out, and AllSeams returns a copy, all under one mutex.
 */
#include "platform/seam.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace platform {

namespace {

// Seams are constructed during static initialisation, in any order: the list is made on first use.
struct SeamList {
    std::mutex mutex;
    std::vector<const SeamBase*> seams;
};

SeamList& Seams()
{
    // The first seam's constructor completes this list before the seam itself, so at exit the list
    // is destroyed after the static seams that still remove themselves from it.
    static SeamList list;
    return list;
}

}  // namespace

SeamBase::SeamBase(const char* name) : name_(name)
{
    SeamList& list = Seams();
    const std::lock_guard lock(list.mutex);
    list.seams.push_back(this);
}

SeamBase::~SeamBase()
{
    SeamList& list = Seams();
    const std::lock_guard lock(list.mutex);
    std::erase(list.seams, this);
}

std::string SeamBase::TypeName(const std::type_info& type)
{
    int status = 0;
    // The demangled name is allocated with malloc, so std::free has to release it.
    const std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                           &std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

std::vector<const SeamBase*> AllSeams()
{
    SeamList& list = Seams();
    const std::lock_guard lock(list.mutex);
    return list.seams;
}

}  // namespace platform
