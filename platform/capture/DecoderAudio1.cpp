/*
 * Defines the base's constructor and destructor, which do no work.
 */
#include "platform/capture/DecoderAudio1.h"

CDecoderAudio1::CDecoderAudio1() = default;

CDecoderAudio1::~CDecoderAudio1() = default;
