// host: under construction
