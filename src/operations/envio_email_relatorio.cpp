// Mails a report from its print preview through the "Enviar E-mail" window.
#include "operations/envio_email_relatorio.h"

#include <array>
#include <exception>
#include <filesystem>
#include <variant>

#include "platform/paths.h"
#include "platform/texto_campo.h"

namespace operations {

namespace {

// Sends a report's PDF by SMTP, either from a window driven here or for a caller that shows the
// returned text itself. Both routes pass through prepararEnvio, which yields a refusal text or
// complete settings, and then enviarRelatorio, which turns the outcome into text. The window route
// exports the PDF before the window opens. The class route expects the PDF already written at the
// path arquivoAnexo gives, and needs usar to have been called first.
constexpr std::string_view kRemetenteRelatorio = "Relatório";

bool lado(std::size_t a, std::size_t b) {
    // Both positions are checked for npos first because npos + 1 wraps to 0, which would make an
    // absent character look adjacent to one at position 0.
    return a != std::string_view::npos && b != std::string_view::npos && (a + 1 == b || b + 1 == a);
}

bool temProibido(std::string_view endereco) {
    // The array size must equal the number of entries: a spare element would be an empty view,
    // which find locates in every text, so every address would be refused. With "," and ";"
    // listed, a list of several addresses is refused too. Entries are strings, not chars, because
    // accented ones may take more than one byte.
    static constexpr std::array<std::string_view, 44> kProibidos = {
        "!", "#", "$", "%", "¨", "&", "*", "(", ")", "+",  "=",  "§", "¬",  "¢", "¹",
        "²", "³", "£", "´", "`", "ç", "Ç", ",", ";", ":",  "<",  ">", "~",  "^", "?",
        "/", "|", "[", "]", "{", "}", "º", "ª", "°", "\\", "\"", "'", "\t", "\r"};
    for (const std::string_view proibido : kProibidos) {
        if (endereco.find(proibido) != std::string_view::npos)
            return true;
    }
    return false;
}

// What "&Enviar" refuses before any send (the text to show), or the settings to send with.
std::variant<std::string, mail::ConfiguracaoEmail> prepararEnvio(
    const std::function<std::optional<mail::ConfiguracaoEmail>()>& lerConfiguracao,
    const ui::CamposEnvioEmail& campos) {
    // The recipient is checked before the settings are read, so a blank one is refused without
    // touching the INI files.
    if (platform::trim(campos.destinatario).empty()) {
        return std::string("Favor informar o e-mail do destinatário!");
    }
    std::optional<mail::ConfiguracaoEmail> configuracao;
    try {
        configuracao = lerConfiguracao();
    } catch (const std::exception& falha) {
        // A failure to read the settings becomes a refusal text with its reason, so it does not
        // escape to the window's callback.
        return std::string("Favor configurar e-mail e senha!\r\n") + falha.what();
    }
    if (!configuracao || !configuracao->completa()) {
        return std::string("Favor configurar e-mail e senha!");
    }
    return *configuracao;
}

// The report's message, sent; the result text the user is told.
std::string enviarRelatorio(const std::string& arquivoAnexo, const EnviarMensagem& enviarMensagem,
                            const mail::ConfiguracaoEmail& configuracao,
                            const ui::CamposEnvioEmail& campos) {
    // Blanks are trimmed only to decide whether the subject is empty; a subject with text goes out
    // exactly as typed.
    const std::string assunto =
        platform::trim(campos.assunto).empty() ? std::string("Relatório") : campos.assunto;
    const std::filesystem::path anexo = platform::resolvePath(arquivoAnexo);
    const mail::MailMessage mensagem{
        .fromAddress = configuracao.LOGIN,
        .fromName = std::string(kRemetenteRelatorio),
        .replyTo = configuracao.LOGIN,
        .to = {platform::trim(campos.destinatario)},
        .subject = assunto,
        .body = campos.texto,
        .bodyCharset = "iso-8859-1",
        .attachments = {{anexo, anexo.filename().string(), "application/pdf"}}};
    // Only SmtpError is turned into a result text; an exception of another type passes on to the
    // caller.
    try {
        enviarMensagem(configuracao.servidor(), mensagem);
        return textoResultadoEnvio(nullptr);
    } catch (const mail::SmtpError& falha) {
        return textoResultadoEnvio(&falha);
    }
}

std::optional<std::string> enviar(const ContextoEnvioRelatorio& contexto,
                                  const ui::CamposEnvioEmail& campos) {
    auto preparado = prepararEnvio(contexto.configuracao, campos);
    // A returned text is a refusal and keeps the window open. Once the send has been tried the
    // result is nullopt, even after an SmtpError, whose text the information box has already
    // shown.
    if (const std::string* recusa = std::get_if<std::string>(&preparado)) {
        return *recusa;
    }
    contexto.ui.espera.mostrar("Enviando e-mail...", "");
    const std::string resultado = enviarRelatorio(
        contexto.anexo, contexto.enviar, std::get<mail::ConfiguracaoEmail>(preparado), campos);
    contexto.ui.espera.fechar();
    contexto.ui.mensagens.informacao(resultado);
    return std::nullopt;
}

}  // namespace

bool emailValidoJanela(std::string_view endereco) {
    // An empty address passes here because prepararEnvio refuses it later with its own message.
    if (endereco.empty())
        return true;
    endereco = endereco.substr(0, 255);
    const std::size_t arroba = endereco.find('@');
    const std::size_t ponto = endereco.find('.');
    const std::size_t hifen = endereco.find('-');
    const char primeiro = endereco.front();
    const char ultimo = endereco.back();
    return arroba != std::string_view::npos && ponto != std::string_view::npos && primeiro != '@' &&
           primeiro != '.' && ultimo != '@' && ultimo != '.' &&
           endereco.find(' ') == std::string_view::npos && !lado(arroba, ponto) &&
           !lado(arroba, hifen) && endereco.find('@', arroba + 1) == std::string_view::npos &&
           endereco.find("..") == std::string_view::npos && primeiro != '_' && primeiro != '-' &&
           !temProibido(endereco);
}

std::vector<mail::FonteConfiguracao> fontesEnvioDireto(const run::ContextoExecucao& ctx) {
    // A parameter of one or two characters, such as "17", is an operation number, so the root then
    // comes from PastaEmpresa; a longer one is used as the folder.
    const std::string segundo =
        ctx.OperacaoInformada.size() > 2 ? ctx.OperacaoInformada : ctx.PastaEmpresa;
    const std::string raiz =
        platform::normalizePath(ctx.Unidade + "/" + run::raizSistemaDe(segundo) + "/");
    // The order is the search order, and configuracaoEnvioDireto also relies on RARARU.ini being
    // at index 1.
    return {{platform::normalizePath(ctx.PastaPrograma + "/QVTALP.ini"),
             std::string(mail::kSecaoQvtalp)},
            {platform::normalizePath(ctx.PastaPrograma + "/RARARU.ini"),
             std::string(mail::kSecaoRararu)},
            {platform::normalizePath(raiz + "QVTALP.ini"), std::string(mail::kSecaoQvtalp)}};
}

std::optional<mail::ConfiguracaoEmail> configuracaoEnvioDireto(const run::ContextoExecucao& ctx) {
    const std::vector<mail::FonteConfiguracao> fontes = fontesEnvioDireto(ctx);
    std::optional<mail::ConfiguracaoEmail> configuracao = mail::lerConfiguracaoEmail(fontes);
    if (!configuracao || !configuracao->completa()) {
        // The first source found wins even when incomplete, so it can hide a usable RARARU.ini;
        // that file is therefore read again alone. What it holds replaces the first result,
        // complete or not, and prepararEnvio makes the final check.
        if (auto rararu = mail::lerConfiguracaoEmail({fontes[1]}))
            return rararu;
    }
    return configuracao;
}

std::string textoResultadoEnvio(const mail::SmtpError* falha) {
    if (falha == nullptr)
        return "E-mail enviado com sucesso!";
    if (falha->kind() == mail::SmtpFailure::Authentication) {
        return "Erro na conexão ou autenticação!\r \rVerificar as configurações do E-mail (login e "
               "senha).";
    }
    return std::string("Erro na conexão ou autenticação: ") + falha->what();
}

void enviarRelatorioPorEmail(const ContextoEnvioRelatorio& contexto) {
    // The callbacks hold contexto by reference, so it must stay alive for as long as the window
    // can call them.
    contexto.janela.executar(
        ui::CamposEnvioEmail{},
        [](std::string_view endereco) { return emailValidoJanela(endereco); },
        [&contexto](const ui::CamposEnvioEmail& campos) { return enviar(contexto, campos); });
}

std::string EnvioEmailRelatorioSmtp::arquivoAnexo() {
    const std::string pasta = contexto().caminhoRaiz("pdf/");
    // Only the folder is made here; writing the PDF at the returned path is left to the caller.
    platform::createFolders(pasta);
    return (platform::resolvePath(pasta) / std::string(kArquivoRelatorio)).string();
}

std::string EnvioEmailRelatorioSmtp::enviar(const ui::EmailRelatorio& email) {
    const ui::CamposEnvioEmail campos{email.destinatario, email.assunto, email.texto};
    if (!emailValidoJanela(campos.destinatario)) {
        return "Favor informar um e-mail válido!";
    }
    const run::ContextoExecucao& ctx = contexto();
    // The settings are read at each send, so a correction to the INI files counts on the next
    // attempt.
    auto preparado = prepararEnvio([&ctx] { return configuracaoEnvioDireto(ctx); }, campos);
    if (const std::string* recusa = std::get_if<std::string>(&preparado)) {
        return *recusa;
    }
    // The path is worked out again, not remembered, so it matches the earlier arquivoAnexo call
    // only while the same run is set.
    const std::string anexo = arquivoAnexo();
    return enviarRelatorio(anexo, mail::sendMail, std::get<mail::ConfiguracaoEmail>(preparado),
                           campos);
}

const run::ContextoExecucao& EnvioEmailRelatorioSmtp::contexto() const {
    // usar stores just a pointer, so the context must outlive its use here.
    if (contexto_ == nullptr) {
        throw std::runtime_error("O e-mail do relatório só é enviado durante uma operação.");
    }
    return *contexto_;
}

void exportarRelatorioPorEmail(
    const run::ContextoExecucao& ctx, ui::UserInterface ui, ui::JanelaEnvioEmail& janela,
    const std::function<void(const std::string& arquivoPdf)>& exportarPdf) {
    const std::string pasta = ctx.caminhoRaiz("pdf/");
    std::string arquivo;
    // Folder and export share one try, so the window opens only once the PDF has been written.
    try {
        platform::createFolders(pasta);
        arquivo = (platform::resolvePath(pasta) / std::string(kArquivoRelatorio)).string();
        exportarPdf(arquivo);
    } catch (const std::exception& falha) {
        ui.mensagens.erro(std::string("Não foi possível exportar o relatório para o e-mail: ") +
                          falha.what());
        return;
    }
    enviarRelatorioPorEmail({.janela = janela,
                             .ui = ui,
                             .configuracao = [&ctx] { return configuracaoEnvioDireto(ctx); },
                             .anexo = arquivo,
                             .enviar = mail::sendMail});
}

}  // namespace operations
