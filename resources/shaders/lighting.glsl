// Phong lighting shared by spheres and cubes: the material's ambient colour
// plus, for each directional light, its diffuse and specular terms.
uniform vec3 uLightDir[2];    // eye space, the direction the light travels
uniform vec3 uLightColor[2];

vec3 Shade(vec3 n, vec3 eyePos, vec3 ambient, vec3 diffuse, vec3 specular, float shininess) {
    vec3 toViewer = normalize(-eyePos);
    vec3 color = ambient;
    for (int i = 0; i < 2; ++i) {
        vec3 toLight = -uLightDir[i];
        float nl = max(dot(n, toLight), 0.0);
        color += diffuse * uLightColor[i] * nl;
        if (nl > 0.0) {
            vec3 r = reflect(-toLight, n);
            color += specular * uLightColor[i] * pow(max(dot(r, toViewer), 0.0), shininess);
        }
    }
    return min(color, vec3(1.0));
}
