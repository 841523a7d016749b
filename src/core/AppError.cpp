#include "AppError.h"

namespace qv {

Failure Failure::from(const std::exception &e)
{
    if (auto *a = dynamic_cast<const AppError *>(&e))
        return {a->number(), a->description()};
    return {errInvalidCall, QString::fromLocal8Bit(e.what())};
}

} // namespace qv
