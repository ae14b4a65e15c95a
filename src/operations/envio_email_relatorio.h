#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mail/configuracao_email.h"
#include "mail/smtp_client.h"
#include "run/contexto_execucao.h"
#include "ui/port/envio_email_relatorio.h"
#include "ui/port/janela_envio_email.h"
#include "ui/port/user_interface.h"

// A report mailed from its print preview: exported as "pdf/Relatório.pdf" of the host's root,
// then the window "Enviar E-mail" sends it over SMTP with TLS.
namespace operations {

inline constexpr std::string_view kArquivoRelatorio = "Relatório.pdf";

// The window's own address check: an empty text passes; refused are an address without "@"
// or ".", with either first or last, with a blank, "@" beside "." or "-" (first occurrences),
// more than one "@", "..", a start with ".", "_" or "-", or any of the forbidden characters.
// Only the first 255 characters are looked at.
bool emailValidoJanela(std::string_view endereco);

// Where the settings are looked for, first found wins: QVTALP.ini [DEDIDA_CONFIGMAIL] and
// RARARU.ini [CONFIGMAIL] of the program's folder; then QVTALP.ini of the root named by the
// second parameter (when longer than 2 characters) or else by the first.
std::vector<mail::FonteConfiguracao> fontesEnvioDireto(const run::ContextoExecucao& ctx);

// The settings of the first source that has them; read again from the program's RARARU.ini
// when server, login or password is still blank. Throws std::runtime_error as
// mail::lerConfiguracaoEmail does.
std::optional<mail::ConfiguracaoEmail> configuracaoEnvioDireto(const run::ContextoExecucao& ctx);

// The result texts of a send: "E-mail enviado com sucesso!", the login text for a refused
// login, else "Erro na conexão ou autenticação: " + the error.
std::string textoResultadoEnvio(const mail::SmtpError* falha);

using EnviarMensagem = std::function<void(const mail::SmtpServer&, const mail::MailMessage&)>;

struct ContextoEnvioRelatorio {
    ui::JanelaEnvioEmail& janela;
    ui::UserInterface ui;
    std::function<std::optional<mail::ConfiguracaoEmail>()> configuracao;
    std::string anexo;  // the exported PDF
    EnviarMensagem enviar;
};

// Opens the window and sends what "&Enviar" confirms: a blank recipient gives "Favor informar o
// e-mail do destinatário!", a blank subject becomes "Relatório", missing settings give "Favor
// configurar e-mail e senha!" (the window stays open for each); otherwise "Enviando e-mail..."
// while sending, the result in an information box and the window closes.
void enviarRelatorioPorEmail(const ContextoEnvioRelatorio& contexto);

// The preview's mail export: `exportarPdf` writes the report to the root's
// "pdf/Relatório.pdf" (folder made when missing), then the window above, with the run's
// settings. An export that fails is shown and no window opens.
void exportarRelatorioPorEmail(
    const run::ContextoExecucao& ctx, ui::UserInterface ui, ui::JanelaEnvioEmail& janela,
    const std::function<void(const std::string& arquivoPdf)>& exportarPdf);

// The same send for the desktop preview's "Enviar E-mail", whose window asks before the send and
// shows the text returned: the PDF goes to the root's "pdf/Relatório.pdf", the settings are the
// run's. Serves only while a run is set (usar).
class EnvioEmailRelatorioSmtp final : public ui::EnvioEmailRelatorio {
  public:
    void usar(const run::ContextoExecucao& contexto) { contexto_ = &contexto; }
    std::string arquivoAnexo() override;
    std::string enviar(const ui::EmailRelatorio& email) override;

  private:
    const run::ContextoExecucao& contexto() const;
    const run::ContextoExecucao* contexto_ = nullptr;
};

}  // namespace operations
