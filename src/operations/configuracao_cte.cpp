// What the configuration dialog shows and edits, with the checks on each typed value.
#include "operations/configuracao_cte.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "cte/xml/xml_text.h"
#include "platform/atomic_file.h"
#include "platform/code_page.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/shutdown.h"
#include "platform/version.h"

namespace operations {

namespace {

// One rule per editable text field. recusaDoCampo reads the row to choose its checks and puts
// rotulo in the refusal the user sees.
struct LimiteCampo {
    CampoConfiguracao campo;
    const char* rotulo;
    std::size_t caracteres;  // 0: no limit
    bool soDigitos;
};

constexpr LimiteCampo kLimites[] = {
    {CampoConfiguracao::Certificado, "Certificado Digital", 0, false},
    {CampoConfiguracao::ProxyHost, "Host do proxy", 100, false},
    {CampoConfiguracao::ProxyPorta, "Porta do proxy", 5, true},
    {CampoConfiguracao::ProxyUsuario, "Usuário do proxy", 50, false},
    {CampoConfiguracao::ProxySenha, "Senha do proxy", 30, false},
    {CampoConfiguracao::NumCopias, "Nº de cópias", 2, true},
};

// The search result is dereferenced without an end test, so kLimites must have a row for each
// field passed in; a new CampoConfiguracao value needs its row before it is checked.
const LimiteCampo& limiteDe(CampoConfiguracao campo) {
    return *std::find_if(std::begin(kLimites), std::end(kLimites),
                         [campo](const LimiteCampo& limite) { return limite.campo == campo; });
}

// The host's files are Windows-1252: a character outside it would be saved as "?".
bool cabeNoArquivo(std::string_view valor) {
    // Converts to Windows-1252 and back and compares: "ã" survives the trip, while "Ω" comes back
    // as "?" and is refused. Invalid UTF-8 is rejected before the conversion is tried.
    return platform::isValidUtf8(valor) &&
           platform::toUtf8(platform::fromUtf8(valor, platform::CodePage::Windows1252),
                            platform::CodePage::Windows1252) == valor;
}

bool temControle(std::string_view valor) {
    // The cast matters where char is signed: the bytes of an accented letter would be negative
    // there and count as below 0x20.
    return std::any_of(valor.begin(), valor.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// The file gives values back trimmed and without one pair of surrounding quotes.
bool voltariaDiferente(std::string_view valor) {
    // front() and back() are undefined on an empty string, so this test must stay first.
    if (valor.empty()) {
        return false;
    }
    const bool brancoNaPonta = valor.front() == ' ' || valor.back() == ' ';
    // Needs two characters, so a lone quote is not taken for a pair. "abc" inside matching quotes
    // is caught, but a value that opens with a double quote and closes with a single one is not.
    const bool entreAspas = valor.size() >= 2 && valor.front() == valor.back() &&
                            (valor.front() == '"' || valor.front() == '\'');
    return brancoNaPonta || entreAspas;
}

std::string lerBytes(const std::filesystem::path& arquivo) {
    // Binary mode keeps line endings and code page bytes untouched, so a restore writes back
    // exactly what was read.
    std::ifstream entrada(arquivo, std::ios::binary);
    return {std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>()};
}

// Puts the file back as it was before the first write; best effort, the write's own failure
// is what the user is told.
void restaurar(const std::filesystem::path& arquivo, const std::optional<std::string>& original) {
    std::error_code erro;
    // No original means the file did not exist before, so undoing the write means removing it; the
    // error_code overload keeps a failed removal from throwing.
    if (!original) {
        std::filesystem::remove(arquivo, erro);
        return;
    }
    try {
        platform::writeFileAtomically(arquivo.string(), *original);
    } catch (const std::exception&) {
        // Best effort: the write's own failure is what the user is told.
    }
}

}  // namespace

// Returns the first refusal, or nothing when the value is accepted. The encoding check precedes
// the length check, so characters are counted on valid UTF-8. An empty value passes them all, the
// digits check included.
std::optional<std::string> recusaDoCampo(CampoConfiguracao campo, std::string_view valor) {
    const LimiteCampo& limite = limiteDe(campo);
    const std::string nome = std::string("O campo \"") + limite.rotulo + "\"";
    if (limite.soDigitos &&
        !std::all_of(valor.begin(), valor.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return nome + " aceita apenas dígitos.";
    }
    if (temControle(valor) || !cabeNoArquivo(valor)) {
        return nome + " contém caracteres que o arquivo VeroviRI.ini não pode guardar.";
    }
    // Counts characters, not bytes: "ção" counts as 3 although it takes 5 bytes in UTF-8.
    if (limite.caracteres != 0 && cte::xml::ContarCaracteres(valor) > limite.caracteres) {
        return nome + " aceita no máximo " + std::to_string(limite.caracteres) + " caracteres.";
    }
    if (campo == CampoConfiguracao::ProxySenha && voltariaDiferente(valor)) {
        return nome +
               " não pode começar nem terminar com espaço, nem estar entre aspas: o arquivo "
               "VeroviRI.ini não a devolveria como foi digitada.";
    }
    return std::nullopt;
}

std::optional<std::string> recusaDosCampos(const CamposConfiguracao& campos) {
    // Holds pointers to avoid copying the strings; the array order decides which refusal is
    // reported when several fields are wrong.
    const std::pair<CampoConfiguracao, const std::string*> valores[] = {
        {CampoConfiguracao::Certificado, &campos.Certificado},
        {CampoConfiguracao::ProxyHost, &campos.ProxyHost},
        {CampoConfiguracao::ProxyPorta, &campos.ProxyPorta},
        {CampoConfiguracao::ProxyUsuario, &campos.ProxyUsuario},
        {CampoConfiguracao::ProxySenha, &campos.ProxySenha},
        {CampoConfiguracao::NumCopias, &campos.NumCopias},
    };
    for (const auto& [campo, valor] : valores) {
        if (auto recusa = recusaDoCampo(campo, *valor)) {
            return recusa;
        }
    }
    // TipoDACTe is a number rather than typed text, so it has no row in kLimites and is checked
    // here.
    if (campos.TipoDACTe != 0 && campos.TipoDACTe != 1) {
        return std::string("O campo \"DACTe\" aceita apenas Retrato ou Paisagem.");
    }
    return std::nullopt;
}

CamposConfiguracao camposIniciais(const run::Configuracao& configuracao) {
    return CamposConfiguracao{
        .Certificado = configuracao.SerieCertificado,
        .ProxyHost = configuracao.ProxyHost,
        .ProxyPorta = configuracao.ProxyPorta,
        .ProxyUsuario = configuracao.ProxyUsuario,
        .ProxySenha = configuracao.ProxySenha,
        .DacteLote = std::nullopt,
        .TipoDACTe = 0,
        .NumCopias = configuracao.NumCopias,
        .ExibirInformacoesAutorizacao = configuracao.ExibirDadosAutorizacao == "S"};
}

// Checks all the fields before touching the file. A refusal is thrown as std::invalid_argument,
// which operacaoConfiguracao treats as something the user can correct.
void gravarConfiguracao(const std::string& caminhoVeroviRI, const CamposConfiguracao& campos) {
    if (const auto recusa = recusaDosCampos(campos)) {
        throw std::invalid_argument(*recusa + " Nada foi gravado em " + caminhoVeroviRI + ".");
    }
    platform::IniFile ini(caminhoVeroviRI);
    const std::filesystem::path arquivo = platform::resolvePath(caminhoVeroviRI);
    // Taken before the first write. An empty optional stands for a missing file and an empty
    // string for an empty one, which restaurar must tell apart.
    const std::optional<std::string> original =
        std::filesystem::exists(arquivo) ? std::optional(lerBytes(arquivo)) : std::nullopt;
    // The eight keys count as one change: if a later write fails, the earlier ones are undone too,
    // so the file is not left half updated.
    try {
        ini.writeString("CERTIFICADO", "SerieCertificado", campos.Certificado);
        ini.writeString("CTe", "DACTE", std::to_string(campos.TipoDACTe));
        ini.writeString("CTe", "NumCopias", campos.NumCopias);
        ini.writeString("PROXY", "HOST", campos.ProxyHost);
        ini.writeString("PROXY", "USUARIO", campos.ProxyUsuario);
        ini.writeString("PROXY", "SENHA", campos.ProxySenha);
        ini.writeString("PROXY", "PORTA", campos.ProxyPorta);
        ini.writeString("CTe", "ExibirDadosAutorizacao",
                        campos.ExibirInformacoesAutorizacao ? "S" : "N");
    } catch (...) {
        restaurar(platform::resolvePath(caminhoVeroviRI), original);
        // Rethrows the write's own failure; restaurar swallows its errors so that they cannot
        // replace it.
        throw;
    }
}

void operacaoConfiguracao(run::Execucao& execucao, JanelaConfiguracao& janela,
                          const run::SelecaoCertificado& escolherCertificado) {
    const std::string caminho = execucao.contexto.caminhoEmpresa("VeroviRI.ini");
    const std::string versao = "Versão : " + platform::programVersion();
    CamposConfiguracao campos = camposIniciais(execucao.configuracao);
    for (;;) {
        // The window gets recusaDoCampo to check single values itself; gravarConfiguracao still
        // applies the same rules to the whole set.
        const std::optional<CamposConfiguracao> pedido =
            janela.aguardar(campos, versao, escolherCertificado, recusaDoCampo);
        // No value means the window was left without saving. EncerrarPrograma ends the program, so
        // the dereference below is reached only with values.
        if (!pedido) {
            platform::EncerrarPrograma();
        }
        // Kept before saving, so that after a refusal the window opens again with what was typed,
        // not with the stored values.
        campos = *pedido;
        try {
            gravarConfiguracao(caminho, campos);
            break;
        } catch (const std::invalid_argument& recusa) {
            execucao.ui.mensagens.Mensagem("Configurações CT-e", recusa.what(), ui::Botoes::Ok);
        }
    }
    execucao.ui.mensagens.Mensagem("Configurações CT-e", "Alterações realizadas com sucesso!",
                                   ui::Botoes::Ok);
    // The program ends after a save as well, so the old values still held in execucao.configuracao
    // are not used any further.
    platform::EncerrarPrograma();
}

}  // namespace operations
