/*
 * Returns the single process-wide hook set, created on first use.
 */
#include "admin/gui/AdminHooks.h"

namespace korvo::admin {

AdminHooks& AdminHooks::installed()
{
    static AdminHooks hooks;
    return hooks;
}

} // namespace korvo::admin
