/*
 * Uses the address of TMessage::ClassId as the message class's id.
 */
#include "core/ui/message.h"

TWindowClassId TMessage::ClassId() { return reinterpret_cast<TWindowClassId>(&TMessage::ClassId); }
