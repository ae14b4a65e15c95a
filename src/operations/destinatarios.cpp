// Lists a CT-e's mail recipients from the bill's party addresses and the settings.
#include "operations/destinatarios.h"

#include <vector>

#include "operations/texto_campo.h"

namespace operations {

namespace {

void acrescentar(std::string& lista, std::string_view enderecos) {
    if (!lista.empty()) {
        lista += ';';
    }
    lista += enderecos;
}

}  // namespace

std::string listaDestinatarios(const db::ResultSet& conhecimento, std::string_view emailBackup,
                               std::string_view emailEmpresa, PartesEmail partes) {
    static const std::vector<const char*> kTodas{"DES", "REM", "EXP", "REC", "OUT"};
    static const std::vector<const char*> kDestinatarioERemetente{"DES", "REM"};
    std::string lista;
    for (const char* parte : partes == PartesEmail::Todas ? kTodas : kDestinatarioERemetente) {
        const std::string primeiro = trim(conhecimento.text(std::string("EMAIL_") + parte));
        if (!primeiro.empty()) {
            acrescentar(lista,
                        primeiro + ";" + trim(conhecimento.text(std::string("EMAIL2_") + parte)));
        }
    }
    for (const std::string_view extra : {emailBackup, emailEmpresa}) {
        const std::string endereco = trim(extra);
        if (!endereco.empty()) {
            acrescentar(lista, endereco);
        }
    }
    return lista;
}

}  // namespace operations
