/*
 * Maps a caught exception to a Failure: an AppError keeps its number and text, a DbError becomes
 * errDatabase (once per action when lost), anything else errInvalidCall with its what() text.
 */
#include "AppError.h"

#include "basADODB.h"
#include "platform/Database.h"

namespace qv {

Failure Failure::from(const std::exception &e)
{
    if (auto *a = dynamic_cast<const AppError *>(&e))
        return {a->number(), a->description()};
    if (auto *d = dynamic_cast<const DbError *>(&e)) {
        if (d->lost())
            return {errDatabase, unreachableMessage(*d), true};
        return {errDatabase, d->message()};
    }
    return {errInvalidCall, QString::fromLocal8Bit(e.what())};
}

} // namespace qv
