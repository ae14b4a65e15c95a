#pragma once

#include <string>
#include <string_view>

#include "db/backend.h"

namespace operations {

// Whose addresses of the bill enter the list.
enum class PartesEmail {
    Todas,                   // recipient, sender, shipper, receiver and other taker
    DestinatarioERemetente,  // the lot send's list
};

// The recipients of a CT-e's mail, ";"-separated, from the bill-of-lading query's row: the
// recipient's two addresses (EMAIL_DES ";" EMAIL2_DES), then those of the sender, shipper,
// receiver and other taker (EMAIL_x ";" EMAIL2_x) whose first address is filled (only the
// sender's with DestinatarioERemetente), then the
// backup address of the settings (emailBackUP) and the company's EMAIL when set. Values are
// taken without their blank padding.
std::string listaDestinatarios(const db::ResultSet& conhecimento, std::string_view emailBackup,
                               std::string_view emailEmpresa,
                               PartesEmail partes = PartesEmail::Todas);

}  // namespace operations
