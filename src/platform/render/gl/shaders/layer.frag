#version 330 core
// The kept interface, premultiplied by its coverage, put back pixel for
// pixel over the rectangles it covers.
uniform sampler2D uLayer;
out vec4 fragColor;
void main() {
    fragColor = texelFetch(uLayer, ivec2(gl_FragCoord.xy), 0);
}
