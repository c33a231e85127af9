#pragma once
// Failure kinds of files and streams, named as the platform names them.
#include "base/error.h"

namespace tallix {

TALLIX_EXCEPTION(EStreamError, Exception);
TALLIX_EXCEPTION(EFCreateError, EStreamError);
TALLIX_EXCEPTION(EFOpenError, EStreamError);
TALLIX_EXCEPTION(EReadError, EStreamError);
TALLIX_EXCEPTION(EWriteError, EStreamError);
TALLIX_EXCEPTION(EFilerError, EStreamError);
TALLIX_EXCEPTION(EClassNotFound, EFilerError);
TALLIX_EXCEPTION(EParserError, Exception);

}  // namespace tallix
