/*
 * Creates the text engine on demand with the holder as its host, and terminates it when the holder
 * goes.
 */
#include "text/objects/text_block.h"

namespace crv {

void* DefaultSpellerSession() { return nullptr; }

CTextBlock::CTextBlock(CTextBody* owner, bool withEngine)
    : spellerSession(DefaultSpellerSession()), body(owner) {
  if (withEngine) (void)CreateEngine();
}

CTextBlock::~CTextBlock() {
  if (engine_) (void)TETerminate(*engine_);
}

bool CTextBlock::CreateEngine() {
  if (engine_) return true;
  auto engine = std::make_unique<TextEngine>();
  if (TEInitialize(*engine, this) != TE_OK) return false;
  // Stored only once initialised, so the destructor never terminates a failed instance.
  engine_ = std::move(engine);
  return true;
}

}  // namespace crv
