// A wire shape of unit size, placed, sized and coloured for each outline.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 iCenter;
layout(location = 2) in float iSize;
layout(location = 3) in vec3 iColor;

uniform mat4 uModelView;
uniform mat4 uProjection;

flat out vec3 vColor;

void main() {
    vColor = iColor;
    gl_Position = uProjection * uModelView * vec4(iCenter + aPosition * iSize, 1.0);
}
