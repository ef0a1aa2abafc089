/*
 * Holds the out-of-line throw behind the bounds check in Field.
 */
#include "platform/system/LittleEndian.h"

#include "platform/system/Exceptions.h"

void LittleEndian::TBytes::RaiseRange() { throw ERangeError(); }
