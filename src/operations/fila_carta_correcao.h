#pragma once

#include <filesystem>
#include <string>

#include "ui/port/message_window.h"

// The mail queue of correction letters, CCEENV.DBF in the company's "CTe/XML/CCe/" folder,
// read by the separate mailer program. A DBF table on either back-end.
namespace operations {

struct CartaNaFila {
    std::string codigo;  // the number zero-filled to 9
    std::string serie;
    std::string chave;
    std::string destinatarios;
    int nroCor = 0;
};

// Creates the table when missing, then appends the letter with "N" in STATUS when the table
// has that field, else in COD_SIT. A failure is shown in an error box naming the file, and
// false is returned so the caller goes on.
bool GravarCCe(const std::filesystem::path& pastaCCe, const CartaNaFila& carta,
               ui::MessageWindow& mensagens);

}  // namespace operations
