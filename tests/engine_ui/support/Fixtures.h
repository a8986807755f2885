/*
 * Builds the contents of small test resources as strings: a sprite sheet, a bitmap font and a
 * particle emitter. Nothing here touches the disk; tests write the text into a resource folder and
 * load it from there, or damage it first to test error handling. Tests repeat many of these
 * numbers in their expectations, so a change here has to be made there too.
 */
#pragma once

#include <string>

namespace engine_ui_test {

// Puts the plist header and footer around the body, which must be one complete element. The body
// is inserted as it is, so special XML characters have to be escaped by the caller.
inline std::string plistDocument(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n" +
           body + "\n</plist>\n";
}

// A format-2 sheet on a 128 x 64 texture: "plain.png" untrimmed, "trimmed.png" with a cut border,
// "turned.png" stored rotated.
inline std::string format2Sheet() {
    // offset and sourceColorRect describe the same trim and must agree. For "trimmed.png" the cut
    // part's centre is x 9 + 10 = 19 against 16, giving 3, and y 5 + 5 = 10 against 8, giving -2
    // because offset counts upwards. "turned.png" states its upright size 40 x 20 but fills 20 x
    // 40 in the texture. The two texture names differ, so a test can tell which one was used.
    return plistDocument(R"(<dict>
  <key>frames</key>
  <dict>
    <key>plain.png</key>
    <dict>
      <key>frame</key><string>{{0,0},{32,16}}</string>
      <key>offset</key><string>{0,0}</string>
      <key>rotated</key><false/>
      <key>sourceColorRect</key><string>{{0,0},{32,16}}</string>
      <key>sourceSize</key><string>{32,16}</string>
    </dict>
    <key>trimmed.png</key>
    <dict>
      <key>frame</key><string>{{32,0},{20,10}}</string>
      <key>offset</key><string>{3,-2}</string>
      <key>rotated</key><false/>
      <key>sourceColorRect</key><string>{{9,5},{20,10}}</string>
      <key>sourceSize</key><string>{32,16}</string>
    </dict>
    <key>turned.png</key>
    <dict>
      <key>frame</key><string>{{64,0},{40,20}}</string>
      <key>offset</key><string>{0,0}</string>
      <key>rotated</key><true/>
      <key>sourceColorRect</key><string>{{0,0},{40,20}}</string>
      <key>sourceSize</key><string>{40,20}</string>
    </dict>
  </dict>
  <key>metadata</key>
  <dict>
    <key>format</key><integer>2</integer>
    <key>realTextureFileName</key><string>sheet.png</string>
    <key>size</key><string>{128,64}</string>
    <key>textureFileName</key><string>sheet-hd.png</string>
  </dict>
</dict>)");
}

// A small AngelCode text font with kerning: "A" and "B" on a 64 x 64 page, "V" kerned after "A".
inline std::string kernedFont() {
    // After "A" the pen moves 11, and the kerning takes back 2, so a following "V" starts at 9.
    // The letters sit on the baseline, as yoffset 4 plus height 12 equals base 16. The space has
    // no picture, only an advance of 5. Lines end in CR LF and the page file name contains a
    // space, so a parser has to cope with both. Both count fields must match the number of lines
    // that follow them.
    return "info face=\"Test Font\" size=16 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 "
           "aa=1 padding=0,0,0,0 spacing=1,1\r\n"
           "common lineHeight=20 base=16 scaleW=64 scaleH=64 pages=1 packed=0\r\n"
           "page id=0 file=\"font page.png\"\r\n"
           "chars count=4\r\n"
           "char id=65 x=0 y=0 width=10 height=12 xoffset=1 yoffset=4 xadvance=11 page=0 chnl=15\r\n"
           "char id=66 x=10 y=0 width=9 height=12 xoffset=0 yoffset=4 xadvance=10 page=0 chnl=15\r\n"
           "char id=86 x=20 y=0 width=10 height=12 xoffset=0 yoffset=4 xadvance=10 page=0 chnl=15\r\n"
           "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=5 page=0 chnl=15\r\n"
           "kernings count=1\r\n"
           "kerning first=65 second=86 amount=-2\r\n";
}

// A gravity-mode emitter: 50 particles living 1 s, emitting for 2 s, additive blending.
inline std::string gravityParticles(const std::string& extra = "") {
    // extra goes in unescaped as the last entries of the dictionary, so it must consist of whole
    // key and value pairs; by default nothing is added.
    return plistDocument(R"(<dict>
  <key>maxParticles</key><integer>50</integer>
  <key>duration</key><real>2</real>
  <key>emitterType</key><integer>0</integer>
  <key>gravityx</key><real>0</real>
  <key>gravityy</key><real>-100</real>
  <key>speed</key><real>120</real>
  <key>speedVariance</key><real>20</real>
  <key>angle</key><real>90</real>
  <key>angleVariance</key><real>30</real>
  <key>particleLifespan</key><real>1</real>
  <key>particleLifespanVariance</key><real>0</real>
  <key>startColorRed</key><real>1</real>
  <key>startColorGreen</key><real>0.5</real>
  <key>startColorBlue</key><real>0.25</real>
  <key>startColorAlpha</key><real>1</real>
  <key>finishColorRed</key><real>0</real>
  <key>finishColorGreen</key><real>0</real>
  <key>finishColorBlue</key><real>0</real>
  <key>finishColorAlpha</key><real>0</real>
  <key>startParticleSize</key><real>16</real>
  <key>startParticleSizeVariance</key><real>4</real>
  <key>finishParticleSize</key><real>-1</real>
  <key>rotationStart</key><real>0</real>
  <key>rotationEnd</key><real>90</real>
  <key>sourcePositionVariancex</key><real>10</real>
  <key>sourcePositionVariancey</key><real>5</real>
  <key>radialAcceleration</key><real>0</real>
  <key>tangentialAcceleration</key><real>0</real>
  <key>blendFuncSource</key><integer>1</integer>
  <key>blendFuncDestination</key><integer>1</integer>
  <key>textureFileName</key><string>star.png</string>
)" + extra + "\n</dict>");
}

}  // namespace engine_ui_test
