namespace kap {}
