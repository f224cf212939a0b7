#version 330 core
// World sprites and interface images share one quad: aCorner runs over the
// unit square and uMatrix places it.
layout(location = 0) in vec2 aCorner;
uniform mat4 uMatrix;
uniform mat4 uWorld;
out vec2 vUv;
out vec3 vWorld;
void main() {
    vUv = aCorner;
    vWorld = (uWorld * vec4(aCorner, 0.0, 1.0)).xyz;
    gl_Position = uMatrix * vec4(aCorner, 0.0, 1.0);
}
