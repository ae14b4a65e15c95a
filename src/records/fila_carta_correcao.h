#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The mail queue of correction letters, CCEENV.DBF in the company's "CTe/XML/CCe/" folder,
// read by the separate mailer program. A DBF table on either back-end.
namespace records {

struct CartaNaFila {
    std::string codigo;  // the number zero-filled to 9
    std::string serie;
    std::string chave;
    std::string destinatarios;
    int nroCor = 0;
};

inline constexpr const char* kArquivoFilaCartas = "CCEENV.DBF";

// The queue's file in `pasta`, created (with its folder) when there is none. Failures are
// thrown.
std::filesystem::path abrirFilaCartas(const std::filesystem::path& pasta);

// Appends the letter with "N" in STATUS when the table has that field, else in COD_SIT.
// Failures are thrown.
void enfileirarCarta(const std::filesystem::path& arquivo, const CartaNaFila& carta);

// The letters whose mail is pending ("N" in STATUS when the table has it, else in COD_SIT),
// in the order they were queued. Failures are thrown.
std::vector<CartaNaFila> cartasPendentes(const std::filesystem::path& arquivo);

// "S" in the letter's status field once its message was accepted. Failures are thrown.
void marcarCartaEnviada(const std::filesystem::path& arquivo, const CartaNaFila& carta);

}  // namespace records
