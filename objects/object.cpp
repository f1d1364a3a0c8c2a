/*
 * Tears down objects in two steps and turns fatal errors into process exit statuses.
 */
#include "objects/object.h"

#include <cstdlib>

namespace korvane {

void TObject::Free(TObject* object)
{
    if (!object)
        return;
    object->Done();
    delete object;
}

void RunError(int code)
{
    // Registered exit handlers run, but local objects of the callers are not destroyed.
    std::exit(code);
}

void Abstract()
{
    RunError(reAbstract);
}

} // namespace korvane
