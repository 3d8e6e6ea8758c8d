// Stand-in until the store's change API is merged (removed then).
#pragma once
#include "store/card_database.h"
namespace musik {
bool SameDatabase(const CardDatabase& a, const CardDatabase& b);
}
