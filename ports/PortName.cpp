/*
 * Equal names, or names whose PortKey spellings agree, are one port.
 */
#include "PortName.h"

#include "PortDiscovery.h"

namespace velmo {

bool SamePort(const std::string& a, const std::string& b) { return a == b || ports::PortKey(a) == ports::PortKey(b); }

}  // namespace velmo
