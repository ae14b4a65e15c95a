// Compresses the 4.00 reception message: gzip, then base64.
#include "cte/sefaz/mensagem_compactada.h"

#include <zlib.h>

#include <limits>
#include <vector>

#include "cte/sefaz/base64.h"
#include "cte/xml/dfe_exception.h"

namespace cte::sefaz {
namespace {

constexpr int kJanelaComCabecalhoGzip = 15 + 16;  // 2^15 window; +16 asks zlib for gzip
constexpr int kMemoriaPadrao = 8;

std::vector<unsigned char> gzip(std::string_view documento) {
    if (documento.size() > std::numeric_limits<uInt>::max()) {
        throw xml::DFeException("Documento grande demais para compactar.");
    }
    z_stream fluxo{};
    if (deflateInit2(&fluxo, Z_BEST_COMPRESSION, Z_DEFLATED, kJanelaComCabecalhoGzip,
                     kMemoriaPadrao, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw xml::DFeException("Falha ao iniciar a compactação da mensagem.");
    }
    std::vector<unsigned char> saida(deflateBound(&fluxo, static_cast<uLong>(documento.size())));
    fluxo.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(documento.data()));
    fluxo.avail_in = static_cast<uInt>(documento.size());
    fluxo.next_out = saida.data();
    fluxo.avail_out = static_cast<uInt>(saida.size());
    const int resultado = deflate(&fluxo, Z_FINISH);
    const uLong escritos = fluxo.total_out;
    deflateEnd(&fluxo);
    if (resultado != Z_STREAM_END) {
        throw xml::DFeException("Falha ao compactar a mensagem.");
    }
    saida.resize(escritos);
    return saida;
}

}  // namespace

std::string CompactarMensagem(std::string_view documento) {
    const std::vector<unsigned char> compactado = gzip(documento);
    return CodificarBase64(compactado.data(), compactado.size());
}

}  // namespace cte::sefaz
