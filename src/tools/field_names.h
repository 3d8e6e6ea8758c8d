// The names of the nine card fields in the messages of the tools, in the order of CardField.
#pragma once

#include "store/records.h"

namespace musik {

inline constexpr const char* kCardFieldNames[kCardFieldCount] = {
    "Titel", "Herausgeber", "Klassifizierung", "Bewertung", "Jahr", "Art", "Preis", "Gesamtdauer", "Bemerkung"};

}  // namespace musik
