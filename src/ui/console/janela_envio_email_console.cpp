// The report's mail window on a terminal: recipient, subject and text typed, then sent.
#include "ui/console/janela_envio_email_console.h"

#include <istream>
#include <ostream>

#include "ui/console/janela_console.h"

namespace ui {

namespace {

constexpr std::size_t kMaximoTexto = 300;
constexpr std::string_view kEnderecoInvalido = "Favor informar um e-mail válido!";

// The first `maximo` characters of a UTF-8 text, never half of one.
std::string cortar(const std::string& texto, std::size_t maximo) {
    std::size_t caracteres = 0;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        if ((static_cast<unsigned char>(texto[i]) & 0xc0) != 0x80 && caracteres++ == maximo) {
            return texto.substr(0, i);
        }
    }
    return texto;
}

}  // namespace

JanelaEnvioEmailConsole::JanelaEnvioEmailConsole(std::istream& entrada, std::ostream& saida)
    : entrada_(entrada), saida_(saida) {}

void JanelaEnvioEmailConsole::executar(const CamposEnvioEmail& iniciais,
                                       const VerificarEndereco& verificar, const Enviar& enviar) {
    CamposEnvioEmail campos = iniciais;
    saida_ << "=== Enviar E-mail ===\n" << std::flush;
    for (;;) {
        for (;;) {
            saida_ << "E-mail destinatário: [" << campos.destinatario << "] " << std::flush;
            const auto linha = lerLinhaConsole(entrada_);
            if (!linha)
                return;
            if (*linha == "-") {
                campos.destinatario.clear();
            } else if (!linha->empty()) {
                campos.destinatario = *linha;
            }
            if (verificar(campos.destinatario))
                break;
            saida_ << kEnderecoInvalido << "\n";
        }
        saida_ << "Assunto: [" << campos.assunto << "] " << std::flush;
        auto linha = lerLinhaConsole(entrada_);
        if (!linha)
            return;
        if (!linha->empty())
            campos.assunto = *linha;
        saida_ << "Texto: [" << campos.texto << "] " << std::flush;
        linha = lerLinhaConsole(entrada_);
        if (!linha)
            return;
        if (!linha->empty())
            campos.texto = cortar(*linha, kMaximoTexto);
        saida_ << "Formato: Arquivo PDF\n&Enviar (ENVIAR) / &Fechar: " << std::flush;
        linha = lerLinhaConsole(entrada_);
        if (!linha || *linha != "ENVIAR")
            return;
        const std::optional<std::string> pendente = enviar(campos);
        if (!pendente)
            return;
        saida_ << *pendente << "\n";
    }
}

}  // namespace ui
