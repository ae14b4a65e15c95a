// Reads the compressed data area of the 4.00 reception services: base64, then gzip.
#include "dados_compactados.h"

#include "base64_estrito.h"
#include "forma_mensagem.h"

#include <zlib.h>

#include <vector>

namespace simulador {

namespace {

constexpr int kFalhaDescompactacao = 244;
constexpr int kTamanhoExcedido = 214;

// One whole gzip member and nothing after it; inflating stops past `limite` bytes.
DadosDescompactados gunzip(const std::string& compactado, std::size_t limite) {
    z_stream fluxo{};
    // Adding 16 to the window bits makes zlib accept only the gzip wrapper, so zlib or raw deflate
    // data ends in 244.
    if (inflateInit2(&fluxo, 16 + MAX_WBITS) != Z_OK)
        return {"", kFalhaDescompactacao};
    fluxo.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compactado.data()));
    fluxo.avail_in = static_cast<uInt>(compactado.size());
    std::string saida;
    std::vector<char> bloco(64 * 1024);
    int estado = Z_OK;
    // Truncated input cannot loop forever: once inflate can make no progress it returns
    // Z_BUF_ERROR, which leaves the loop and fails the test for a whole member.
    while (estado == Z_OK) {
        fluxo.next_out = reinterpret_cast<Bytef*>(bloco.data());
        fluxo.avail_out = static_cast<uInt>(bloco.size());
        estado = inflate(&fluxo, Z_NO_FLUSH);
        saida.append(bloco.data(), bloco.size() - fluxo.avail_out);
        // Checked after each block, so the output held exceeds the limit by at most 64 KiB however
        // far the data would expand.
        if (saida.size() > limite) {
            inflateEnd(&fluxo);
            return {"", kTamanhoExcedido};
        }
    }
    // Bytes left over after the end of the stream, a second gzip member included, make the data
    // invalid.
    const bool inteiro = estado == Z_STREAM_END && fluxo.avail_in == 0;
    inflateEnd(&fluxo);
    if (!inteiro)
        return {"", kFalhaDescompactacao};
    return {std::move(saida), std::nullopt};
}

}  // namespace

// Needs a non-null element. Text and CDATA pieces are joined before decoding, because the parser
// may split the content into several nodes; comments are skipped.
DadosDescompactados Descompactar(xmlNodePtr dadosMsg) {
    std::string texto;
    for (xmlNodePtr filho = dadosMsg->children; filho != nullptr; filho = filho->next) {
        if (filho->type == XML_ELEMENT_NODE)
            return {"", kFalhaDescompactacao};  // the document itself, uncompressed
        if (filho->type == XML_TEXT_NODE || filho->type == XML_CDATA_SECTION_NODE)
            texto += reinterpret_cast<const char*>(filho->content);
    }
    const std::optional<std::string> compactado = DecodificarBase64(texto);
    if (!compactado)
        return {"", kFalhaDescompactacao};
    return gunzip(*compactado, kLimiteMensagem);
}

}  // namespace simulador
