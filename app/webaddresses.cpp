/*
 * One function-local static WebAddresses, made on first use and shared by every caller.
 */
#include "webaddresses.h"

namespace app {

WebAddresses &webAddresses()
{
    static WebAddresses addresses;
    return addresses;
}

} // namespace app
