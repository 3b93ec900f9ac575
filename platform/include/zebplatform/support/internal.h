// Every header of this folder includes this one. They are the libraries' own pieces, which a host never sees: they are
// not installed, and only a target that links ZebSupport may include them.
#pragma once

#ifndef ZEB_SUPPORT
#error "zebplatform/support/ is internal to the libraries; a host includes only the installed headers"
#endif
