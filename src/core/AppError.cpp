#include "AppError.h"

#include "platform/Database.h"

namespace qv {

Failure Failure::from(const std::exception &e)
{
    if (auto *a = dynamic_cast<const AppError *>(&e))
        return {a->number(), a->description()};
    if (auto *d = dynamic_cast<const DbError *>(&e))
        return {errDatabase, d->message()};
    return {errInvalidCall, QString::fromLocal8Bit(e.what())};
}

} // namespace qv
