{
  "celebs": [
    {
      "name": "Albert Einstein",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Albert_Einstein_Head.jpg",
      "truths": [
        "He was born in Ulm, Germany, in 1879.",
        "He won the 1921 Nobel Prize in Physics for explaining the photoelectric effect.",
        "He published his special theory of relativity in 1905.",
        "He worked as a clerk at the Swiss patent office in Bern.",
        "He played the violin for most of his life."
      ],
      "lies": [
        "He won the Nobel Prize for his theory of relativity.",
        "He was a champion chess player in his youth.",
        "He served as the first President of Israel.",
        "He led the scientists who built the first atomic bomb at Los Alamos."
      ]
    },
    {
      "name": "Marie Curie",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Marie_Curie_c1920.jpg",
      "truths": [
        "She was born in Warsaw in 1867.",
        "She was the first woman to win a Nobel Prize.",
        "She won Nobel Prizes in both physics and chemistry.",
        "She discovered the elements polonium and radium together with Pierre Curie.",
        "She named polonium after her native Poland."
      ],
      "lies": [
        "She discovered X-rays.",
        "She won the Nobel Prize in Medicine.",
        "She won the Nobel Peace Prize.",
        "She discovered the element uranium."
      ]
    },
    {
      "name": "Isaac Newton",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/GodfreyKneller-IsaacNewton-1689.jpg",
      "truths": [
        "He was born in Woolsthorpe, Lincolnshire, England.",
        "He set out his laws of motion and gravitation in the Principia.",
        "He built one of the first practical reflecting telescopes.",
        "He was Warden and later Master of the Royal Mint.",
        "He was President of the Royal Society."
      ],
      "lies": [
        "He was a close friend of Galileo.",
        "He discovered the planet Uranus.",
        "He served as Astronomer Royal at Greenwich.",
        "He invented the refracting telescope."
      ]
    },
    {
      "name": "Charles Darwin",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Charles_Darwin_seated_crop.jpg",
      "truths": [
        "He sailed around the world on HMS Beagle.",
        "He published On the Origin of Species in 1859.",
        "He visited the Galapagos Islands in 1835.",
        "He was born in Shrewsbury, England, in 1809.",
        "He was born on the same day as Abraham Lincoln."
      ],
      "lies": [
        "He never married.",
        "He was a professor of botany at Oxford.",
        "He discovered the structure of DNA.",
        "He coined the phrase \"survival of the fittest\"."
      ]
    },
    {
      "name": "Leonardo da Vinci",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Francesco_Melzi_-_Portrait_of_Leonardo.png",
      "truths": [
        "He painted the Mona Lisa.",
        "He painted The Last Supper on a wall in Milan.",
        "He was born in 1452 near the town of Vinci in Tuscany.",
        "He drew the Vitruvian Man.",
        "He spent his last years in France, where he died in 1519."
      ],
      "lies": [
        "He painted the ceiling of the Sistine Chapel.",
        "He was born in Venice.",
        "He carved the marble statue of David in Florence."
      ]
    },
    {
      "name": "William Shakespeare",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Shakespeare.jpg",
      "truths": [
        "He was born in Stratford-upon-Avon.",
        "He wrote Romeo and Juliet and Hamlet.",
        "He was part-owner of the acting company the Lord Chamberlain's Men.",
        "His 154 sonnets were published in 1609.",
        "He died in 1616."
      ],
      "lies": [
        "He wrote the novel Don Quixote.",
        "He travelled to Italy to study the theatre of Venice.",
        "He was knighted by Queen Elizabeth I.",
        "He wrote the play Doctor Faustus."
      ]
    },
    {
      "name": "Wolfgang Amadeus Mozart",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Wolfgang-amadeus-mozart_1.jpg",
      "truths": [
        "He was born in Salzburg in 1756.",
        "He wrote the opera The Magic Flute.",
        "He was composing short pieces of music by the age of five.",
        "He toured the courts of Europe as a child prodigy.",
        "His Requiem was left unfinished when he died in 1791."
      ],
      "lies": [
        "He lived to the age of eighty.",
        "He composed the Ninth Symphony with its Ode to Joy.",
        "He was completely deaf in his last years."
      ]
    },
    {
      "name": "Ludwig van Beethoven",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Beethoven.jpg",
      "truths": [
        "He was born in Bonn in 1770.",
        "He wrote nine symphonies.",
        "His Ninth Symphony ends with the choral Ode to Joy.",
        "Fidelio is the only opera he wrote.",
        "He moved to Vienna, where he lived for most of his life."
      ],
      "lies": [
        "He married and had five children.",
        "He was a pupil of Johann Sebastian Bach.",
        "He wrote the opera The Marriage of Figaro."
      ]
    },
    {
      "name": "Abraham Lincoln",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Abraham_Lincoln_O-77_matte_collodion_print.jpg",
      "truths": [
        "He was the 16th President of the United States.",
        "He delivered the Gettysburg Address in 1863.",
        "He issued the Emancipation Proclamation.",
        "He was born in a log cabin in Kentucky.",
        "At about 6 feet 4 inches, he was the tallest U.S. president."
      ],
      "lies": [
        "He was the first President to live in the White House.",
        "He was born in Illinois.",
        "He served two full terms as President.",
        "He was a general in the Union Army before becoming President."
      ]
    },
    {
      "name": "Nelson Mandela",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Nelson_Mandela_1994.jpg",
      "truths": [
        "He was President of South Africa from 1994 to 1999.",
        "He shared the 1993 Nobel Peace Prize with F. W. de Klerk.",
        "He trained and worked as a lawyer.",
        "He was released from prison in 1990 after 27 years.",
        "His birthday, 18 July, is Nelson Mandela International Day."
      ],
      "lies": [
        "He was the first President of Kenya.",
        "He won the Nobel Peace Prize alone, in 1984.",
        "He spent his years in prison on the island of Zanzibar."
      ]
    },
    {
      "name": "Mahatma Gandhi",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Mahatma-Gandhi,_studio,_1931.jpg",
      "truths": [
        "He was born in Porbandar, India, in 1869.",
        "He trained as a lawyer in London.",
        "He led the Salt March to the sea in 1930.",
        "He lived and worked in South Africa for about 21 years.",
        "His birthday, 2 October, is the International Day of Non-Violence."
      ],
      "lies": [
        "He won the Nobel Peace Prize.",
        "He was the first Prime Minister of India.",
        "He became India's first Prime Minister."
      ]
    },
    {
      "name": "Charlie Chaplin",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Charlie_Chaplin_portrait.jpg",
      "truths": [
        "He was born in London in 1889.",
        "His best-known screen character was the Little Tramp.",
        "He co-founded the film company United Artists in 1919.",
        "He made the film The Great Dictator in 1940.",
        "He received an honorary Academy Award in 1972."
      ],
      "lies": [
        "He never made a film with sound.",
        "He starred in The Jazz Singer, the first feature film with spoken dialogue.",
        "He founded the film studio Warner Bros."
      ]
    },
    {
      "name": "Elvis Presley",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Elvis_Presley_promoting_Jailhouse_Rock.jpg",
      "truths": [
        "He was born in Tupelo, Mississippi, in 1935.",
        "He is known as the King of Rock and Roll.",
        "His Memphis home, Graceland, is open to visitors.",
        "He served in the U.S. Army and was stationed in West Germany.",
        "Heartbreak Hotel was his first number-one hit in the United States."
      ],
      "lies": [
        "He wrote most of his own songs.",
        "He wrote and first recorded Johnny B. Goode.",
        "He gave many concerts in Europe."
      ]
    },
    {
      "name": "Frida Kahlo",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Frida_Kahlo,_by_Guillermo_Kahlo.jpg",
      "truths": [
        "She was born in Coyoacán, Mexico City, in 1907.",
        "She is famous for her many self-portraits.",
        "She was married to the muralist Diego Rivera.",
        "Her family home, the Blue House, is now a museum.",
        "The Louvre bought her painting The Frame in 1939."
      ],
      "lies": [
        "She was born in Madrid, Spain.",
        "She founded the Cubist movement together with Georges Braque.",
        "She studied painting in Paris for ten years."
      ]
    },
    {
      "name": "Vincent van Gogh",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Vincent_van_Gogh_-_Self-Portrait_-_Google_Art_Project_(454045).jpg",
      "truths": [
        "He was born in the Netherlands in 1853.",
        "He painted The Starry Night in 1889.",
        "He painted a famous series of sunflowers.",
        "His brother Theo supported him with money for many years.",
        "He made about 860 oil paintings."
      ],
      "lies": [
        "He sold hundreds of paintings in his lifetime.",
        "He sold hundreds of paintings during his lifetime.",
        "He painted The Scream."
      ]
    },
    {
      "name": "Pablo Picasso",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Pablo_picasso_1.jpg",
      "truths": [
        "He was born in Málaga, Spain, in 1881.",
        "He co-founded Cubism with Georges Braque.",
        "He painted Guernica in 1937.",
        "He painted Les Demoiselles d'Avignon in 1907.",
        "He spent most of his adult life in France."
      ],
      "lies": [
        "He studied painting at the Royal Academy in London.",
        "He painted The Persistence of Memory, with its melting clocks.",
        "He painted The Birth of Venus."
      ]
    },
    {
      "name": "Amelia Earhart",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Amelia_Earhart_standing_under_nose_of_her_Lockheed_Model_10-E_Electra,_small.jpg",
      "truths": [
        "She was the first woman to fly solo across the Atlantic Ocean, in 1932.",
        "She disappeared over the Pacific Ocean in 1937.",
        "She was born in Atchison, Kansas, in 1897.",
        "She was awarded the U.S. Distinguished Flying Cross.",
        "She flew a Lockheed Electra on her round-the-world attempt."
      ],
      "lies": [
        "She set a speed record in a jet aircraft.",
        "She founded the airline Pan Am.",
        "She flew fighter planes in the First World War."
      ]
    },
    {
      "name": "Neil Armstrong",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Neil_Armstrong_pose.jpg",
      "truths": [
        "He was the first person to walk on the Moon, in July 1969.",
        "He commanded the Apollo 11 mission.",
        "He was born in Wapakoneta, Ohio, in 1930.",
        "He flew combat missions as a U.S. Navy pilot in the Korean War.",
        "He flew in space on Gemini 8 before Apollo 11."
      ],
      "lies": [
        "He later became a United States senator.",
        "He flew to the Moon twice.",
        "He was a test pilot for the Soviet space programme."
      ]
    },
    {
      "name": "Yuri Gagarin",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Yuri_Gagarin_(1961)_-_Restoration.jpg",
      "truths": [
        "He was the first human to travel into space, in April 1961.",
        "His spacecraft was called Vostok 1.",
        "He orbited the Earth once.",
        "He was a pilot in the Soviet Air Force.",
        "Russia celebrates the day of his flight, 12 April, as Cosmonautics Day."
      ],
      "lies": [
        "He walked on the Moon.",
        "He landed his capsule on water.",
        "He later walked on the Moon."
      ]
    },
    {
      "name": "Muhammad Ali",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Muhammad_Ali_NYWTS.jpg",
      "truths": [
        "He was born Cassius Clay in Louisville, Kentucky, in 1942.",
        "He won an Olympic gold medal in Rome in 1960.",
        "He was the first boxer to win the world heavyweight title three times.",
        "He fought Joe Frazier in the \"Thrilla in Manila\" in 1975.",
        "He lit the Olympic cauldron at the 1996 Atlanta Games."
      ],
      "lies": [
        "He retired undefeated.",
        "He was born in Philadelphia.",
        "He never lost a professional fight."
      ]
    },
    {
      "name": "Jesse Owens",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Jesse_Owens3.jpg",
      "truths": [
        "He won four gold medals at the 1936 Berlin Olympics.",
        "He was born in Oakville, Alabama, in 1913.",
        "In 1935 he set three world records and tied a fourth within about 45 minutes.",
        "He ran and jumped for Ohio State University.",
        "One of his Olympic gold medals was won in the long jump."
      ],
      "lies": [
        "He set a world record in the high jump.",
        "He won the Olympic marathon in Berlin.",
        "He studied at Harvard University."
      ]
    },
    {
      "name": "Pelé",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Pele_by_John_Mathew_Smith.jpg",
      "truths": [
        "He won the FIFA World Cup three times with Brazil.",
        "He played most of his career for the club Santos.",
        "He played for the New York Cosmos late in his career.",
        "He was 17 when he won his first World Cup, in 1958.",
        "His real name was Edson Arantes do Nascimento."
      ],
      "lies": [
        "He coached Brazil to the 1994 World Cup.",
        "He never played outside Brazil.",
        "He was born in Argentina."
      ]
    },
    {
      "name": "Queen Victoria",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Queen_Victoria_by_Bassano.jpg",
      "truths": [
        "She became Queen of the United Kingdom in 1837, at the age of 18.",
        "She reigned for more than 63 years.",
        "She took the title Empress of India in 1876.",
        "She had nine children.",
        "The Australian state of Victoria is named after her."
      ],
      "lies": [
        "She is the longest-reigning British monarch of all time.",
        "She was the daughter of King George III.",
        "She was born in Hanover, Germany."
      ]
    },
    {
      "name": "Winston Churchill",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Sir_Winston_Churchill_-_19086236948.jpg",
      "truths": [
        "He was Prime Minister of the United Kingdom for most of the Second World War.",
        "He won the Nobel Prize in Literature in 1953.",
        "He was born at Blenheim Palace in 1874.",
        "His mother was American.",
        "He served as Prime Minister twice."
      ],
      "lies": [
        "He won the Nobel Peace Prize.",
        "He was Prime Minister when the First World War began.",
        "He never served in the army."
      ]
    },
    {
      "name": "Napoleon Bonaparte",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Jacques-Louis_David_-_The_Emperor_Napoleon_in_His_Study_at_the_Tuileries_-_Google_Art_Project.jpg",
      "truths": [
        "He was born on the island of Corsica in 1769.",
        "He crowned himself Emperor of the French in 1804.",
        "He was defeated at the Battle of Waterloo in 1815.",
        "He died in exile on the island of Saint Helena.",
        "The Napoleonic Code of civil law is named after him."
      ],
      "lies": [
        "He was born in Paris.",
        "He was a very short man, about 1.50 metres tall.",
        "He sold Florida to the United States."
      ]
    },
    {
      "name": "George Washington",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Gilbert_Stuart_Williamstown_Portrait_of_George_Washington.jpg",
      "truths": [
        "He was the first President of the United States.",
        "He commanded the Continental Army in the American Revolutionary War.",
        "He was born in Virginia in 1732.",
        "His home, Mount Vernon, stands beside the Potomac River.",
        "He served two terms as President."
      ],
      "lies": [
        "He lived in the White House.",
        "He signed the Declaration of Independence.",
        "He was a famous portrait painter before the war."
      ]
    },
    {
      "name": "Martin Luther King Jr.",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Martin_Luther_King,_Jr..jpg",
      "truths": [
        "He gave his \"I Have a Dream\" speech in Washington, D.C., in 1963.",
        "He won the Nobel Peace Prize in 1964.",
        "He was born in Atlanta, Georgia, in 1929.",
        "He led the Montgomery bus boycott of 1955 and 1956.",
        "A U.S. federal holiday in January honours him."
      ],
      "lies": [
        "He served two terms in the United States Senate.",
        "He lived to see the election of Barack Obama.",
        "He studied law at Yale University."
      ]
    },
    {
      "name": "Ada Lovelace",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Ada_Lovelace_portrait.jpg",
      "truths": [
        "She was the daughter of the poet Lord Byron.",
        "She wrote what is often called the first computer program.",
        "She wrote about Charles Babbage's Analytical Engine.",
        "The programming language Ada is named after her.",
        "She was born in London in 1815."
      ],
      "lies": [
        "She built the first electronic computer.",
        "She ran a silk factory in Lyon for many years.",
        "She worked with Alan Turing at Bletchley Park."
      ]
    },
    {
      "name": "Nikola Tesla",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Tesla_circa_1890.jpeg",
      "truths": [
        "He was born in 1856 in Smiljan, in today's Croatia.",
        "He developed the alternating-current induction motor.",
        "He worked for a short time for Thomas Edison's company in New York.",
        "The tesla, the SI unit of magnetic flux density, is named after him.",
        "He built the Wardenclyffe Tower on Long Island."
      ],
      "lies": [
        "He invented the telephone.",
        "He was born in Vienna.",
        "He won the Nobel Prize in Physics."
      ]
    },
    {
      "name": "Thomas Edison",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Thomas_Edison2.jpg",
      "truths": [
        "He invented the phonograph, the first machine to record and play back sound.",
        "His laboratory was at Menlo Park, New Jersey.",
        "He held more than 1,000 U.S. patents.",
        "He was born in Milan, Ohio, in 1847.",
        "He developed a long-lasting incandescent light bulb."
      ],
      "lies": [
        "He invented the telephone.",
        "He was a professor of physics at Harvard.",
        "He won the Nobel Prize in Physics."
      ]
    },
    {
      "name": "Galileo Galilei",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Justus_Sustermans_-_Portrait_of_Galileo_Galilei,_1636.jpg",
      "truths": [
        "He was born in Pisa in 1564.",
        "He discovered four large moons of Jupiter in 1610.",
        "He observed the phases of Venus through a telescope.",
        "He was tried by the Roman Inquisition in 1633.",
        "The four moons of Jupiter that he found are called the Galilean moons."
      ],
      "lies": [
        "He discovered the planet Neptune.",
        "He invented the printing press.",
        "He invented the reflecting telescope."
      ]
    },
    {
      "name": "Jane Austen",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/CassandraAusten-JaneAusten(c.1810)_hires.jpg",
      "truths": [
        "She wrote Pride and Prejudice.",
        "She was born in Steventon, Hampshire, in 1775.",
        "Her novels were first published without her name on them.",
        "Her portrait appears on the Bank of England ten-pound note.",
        "She wrote Emma and Sense and Sensibility."
      ],
      "lies": [
        "She wrote Jane Eyre.",
        "She wrote Wuthering Heights.",
        "She married a clergyman and had six children."
      ]
    },
    {
      "name": "Charles Dickens",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Dickens_Gurney_head.jpg",
      "truths": [
        "He wrote Oliver Twist and A Christmas Carol.",
        "He was born in Portsmouth in 1812.",
        "As a boy he worked in a factory, pasting labels on pots of boot polish.",
        "Many of his novels first came out in monthly instalments.",
        "He gave reading tours in the United States."
      ],
      "lies": [
        "He wrote Frankenstein.",
        "He served as a member of Parliament.",
        "He wrote The Adventures of Sherlock Holmes."
      ]
    },
    {
      "name": "Mark Twain",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Mark_Twain_by_AF_Bradley.jpg",
      "truths": [
        "His real name was Samuel Langhorne Clemens.",
        "He wrote The Adventures of Tom Sawyer.",
        "He worked as a riverboat pilot on the Mississippi.",
        "He was born in Florida, Missouri, in 1835.",
        "He was born in a year Halley's Comet appeared and died in the year it returned."
      ],
      "lies": [
        "He wrote the novel Moby-Dick.",
        "He wrote Moby-Dick.",
        "He served as a general in the Civil War."
      ]
    },
    {
      "name": "Agatha Christie",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Agatha_Christie.png",
      "truths": [
        "She created the detectives Hercule Poirot and Miss Marple.",
        "Her play The Mousetrap has been staged in London since 1952.",
        "She was born in Torquay, England, in 1890.",
        "She also wrote novels under the name Mary Westmacott.",
        "She worked in a hospital dispensary during the First World War."
      ],
      "lies": [
        "She created the detective Sherlock Holmes.",
        "She trained as a surgeon before she began to write.",
        "Her play The Mousetrap closed after a single season."
      ]
    },
    {
      "name": "Audrey Hepburn",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Audrey_Hepburn_1956.jpg",
      "truths": [
        "She was born in Brussels, Belgium, in 1929.",
        "She won the Academy Award for Best Actress for Roman Holiday.",
        "She played Holly Golightly in Breakfast at Tiffany's.",
        "She served as a UNICEF Goodwill Ambassador.",
        "She played Eliza Doolittle in the film My Fair Lady."
      ],
      "lies": [
        "She was a champion figure skater as a girl.",
        "She won the Best Actress award for Breakfast at Tiffany's.",
        "She starred as Maria in The Sound of Music."
      ]
    },
    {
      "name": "Walt Disney",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Walt_Disney_1946.JPG",
      "truths": [
        "He co-created Mickey Mouse in 1928.",
        "He was born in Chicago in 1901.",
        "He won more Academy Awards than anyone else in history.",
        "He opened Disneyland in California in 1955.",
        "Snow White and the Seven Dwarfs was his studio's first feature-length film."
      ],
      "lies": [
        "He drew every Mickey Mouse cartoon himself.",
        "He opened the first Disneyland in Florida.",
        "His first cartoon star was Donald Duck."
      ]
    },
    {
      "name": "Louis Armstrong",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Louis_Armstrong_restored.jpg",
      "truths": [
        "He was born in New Orleans in 1901.",
        "He was nicknamed Satchmo.",
        "He recorded the song What a Wonderful World.",
        "He was a famous trumpet player.",
        "His recording of Hello, Dolly! reached number one in the U.S. in 1964."
      ],
      "lies": [
        "He never recorded a song with words.",
        "He was known by the nickname The Duke.",
        "He wrote the song Yesterday."
      ]
    },
    {
      "name": "Freddie Mercury",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Freddie_Mercury_performing_in_New_Haven,_CT,_November_1977.jpg",
      "truths": [
        "He was the lead singer of the rock band Queen.",
        "He was born in Zanzibar in 1946.",
        "He wrote the song Bohemian Rhapsody.",
        "His birth name was Farrokh Bulsara.",
        "He performed with Queen at the Live Aid concert in 1985."
      ],
      "lies": [
        "He never played the piano on stage.",
        "He began his career as a drummer in a jazz band.",
        "He recorded a duet album with Elton John."
      ]
    },
    {
      "name": "John Lennon",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/John_Lennon_1969_(cropped).jpg",
      "truths": [
        "He was a founding member of the Beatles.",
        "He was born in Liverpool in 1940.",
        "He released the song Imagine in 1971.",
        "He wrote most of the Beatles' songs together with Paul McCartney.",
        "His middle name, Winston, was given to him after Winston Churchill."
      ],
      "lies": [
        "He wrote the song Yesterday on his own.",
        "He was knighted for his services to music.",
        "He released Imagine in 1965, while the Beatles were still together."
      ]
    },
    {
      "name": "Bob Marley",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Bob-Marley.jpg",
      "truths": [
        "He was born in Jamaica in 1945.",
        "He led the band Bob Marley and the Wailers.",
        "He recorded the songs One Love and No Woman, No Cry.",
        "He is one of the best-known musicians of reggae.",
        "His album Exodus came out in 1977."
      ],
      "lies": [
        "He was knighted by the Queen.",
        "He wrote and first recorded the song Red Red Wine.",
        "He was the lead singer of the band The Police."
      ]
    },
    {
      "name": "Johann Sebastian Bach",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Johann_Sebastian_Bach.jpg",
      "truths": [
        "He was born in Eisenach, Germany, in 1685.",
        "He composed the Brandenburg Concertos.",
        "He worked for many years as cantor of St Thomas Church in Leipzig.",
        "He was a renowned organist.",
        "Several of his sons became composers."
      ],
      "lies": [
        "He had no children.",
        "He spent most of his career in Vienna.",
        "He wrote the opera Don Giovanni."
      ]
    },
    {
      "name": "Frédéric Chopin",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Frederic_Chopin_photo.jpeg",
      "truths": [
        "He was born in Poland in 1810.",
        "He composed mainly for the piano.",
        "He spent most of his adult life in Paris.",
        "Warsaw's main airport is named after him.",
        "He wrote many mazurkas and polonaises."
      ],
      "lies": [
        "He lived to old age in Warsaw.",
        "He wrote nine symphonies.",
        "He wrote nine operas."
      ]
    },
    {
      "name": "Christopher Columbus",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Portrait_of_a_Man,_Said_to_be_Christopher_Columbus.jpg",
      "truths": [
        "He made four voyages across the Atlantic for the Spanish crown.",
        "He was born in Genoa.",
        "His first voyage, in 1492, used the ships Niña, Pinta and Santa María.",
        "On his first voyage he landed in the Bahamas.",
        "His voyages were sponsored by Queen Isabella and King Ferdinand."
      ],
      "lies": [
        "He died rich and honoured in Spain as Viceroy of all the Americas.",
        "He sailed for the King of England.",
        "He landed in Florida in 1492."
      ]
    },
    {
      "name": "Marco Polo",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Marco_Polo_portrait.jpg",
      "truths": [
        "He was a merchant from Venice.",
        "He travelled to China and served the ruler Kublai Khan.",
        "His travels were written down by Rustichello da Pisa.",
        "He was away from Venice for about 24 years.",
        "His book is known in English as The Travels of Marco Polo."
      ],
      "lies": [
        "He was the first European to sail around Africa.",
        "He wrote his own book while sailing home.",
        "He sailed to the Americas."
      ]
    },
    {
      "name": "Roald Amundsen",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Amundsen_in_fur_skins.jpg",
      "truths": [
        "He led the first expedition to reach the South Pole, in December 1911.",
        "He was Norwegian.",
        "He led the first voyage through the Northwest Passage, from 1903 to 1906.",
        "His ship on the South Pole expedition was the Fram.",
        "He flew over the North Pole in the airship Norge in 1926."
      ],
      "lies": [
        "He reached the South Pole after Robert Falcon Scott.",
        "He died of old age at home in Oslo.",
        "He reached the South Pole a month after Scott."
      ]
    },
    {
      "name": "Ernest Shackleton",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Ernest_Shackleton_before_1909.jpg",
      "truths": [
        "He led the Endurance expedition to Antarctica from 1914 to 1917.",
        "His ship Endurance was trapped and crushed by pack ice.",
        "He sailed a small lifeboat to South Georgia to fetch help.",
        "He was born in County Kildare, Ireland.",
        "All 28 men of the Endurance crew survived the expedition."
      ],
      "lies": [
        "He was the first person to reach the South Pole.",
        "He died on his way home from the Endurance expedition.",
        "His ship on that expedition was called the Beagle."
      ]
    },
    {
      "name": "Edmund Hillary",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Edmund_Hillary,_c._1953.jpg",
      "truths": [
        "He and Tenzing Norgay were the first climbers known to reach the top of Everest.",
        "He reached the summit of Everest on 29 May 1953.",
        "He was from New Zealand.",
        "He worked as a beekeeper.",
        "His portrait is on New Zealand's five-dollar note."
      ],
      "lies": [
        "He was the first person to sail alone around the world.",
        "He climbed Everest without a partner.",
        "He climbed Everest alone."
      ]
    },
    {
      "name": "Florence Nightingale",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Florence_Nightingale_(H_Hering_NPG_x82368).jpg",
      "truths": [
        "She led a team of nurses caring for soldiers in the Crimean War.",
        "She was known as the Lady with the Lamp.",
        "She was named after the Italian city where she was born.",
        "She founded a nursing school at St Thomas' Hospital in London.",
        "She used statistics and diagrams to argue for better hospitals."
      ],
      "lies": [
        "She founded the Red Cross.",
        "She was born in Manchester.",
        "She nursed soldiers in the First World War."
      ]
    },
    {
      "name": "Alan Turing",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Alan_Turing_Aged_16.jpg",
      "truths": [
        "He helped break German Enigma codes at Bletchley Park.",
        "He described the Turing machine in 1936.",
        "He proposed the Turing test of machine intelligence.",
        "He was born in London in 1912.",
        "His portrait appears on the Bank of England fifty-pound note."
      ],
      "lies": [
        "He invented the World Wide Web.",
        "He won an Olympic medal in rowing.",
        "He worked on the Manhattan Project."
      ]
    },
    {
      "name": "Babe Ruth",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Babe_Ruth2.jpg",
      "truths": [
        "He played baseball for the New York Yankees.",
        "He began his major-league career as a pitcher for the Boston Red Sox.",
        "He hit 714 home runs in his career.",
        "He was nicknamed the Sultan of Swat.",
        "He was born in Baltimore, Maryland, in 1895."
      ],
      "lies": [
        "He threw with his right hand.",
        "He later managed the New York Yankees to a title.",
        "He played professional American football in the winter."
      ]
    },
    {
      "name": "Serena Williams",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Serena_Williams_at_2013_US_Open.jpg",
      "truths": [
        "She won 23 Grand Slam singles titles.",
        "She won Olympic gold medals in both singles and doubles.",
        "She won many doubles titles with her sister Venus.",
        "She won her first Grand Slam singles title at the 1999 U.S. Open."
      ],
      "lies": [
        "She never won an Olympic gold medal.",
        "She turned professional at the age of twenty.",
        "She never won an Olympic medal."
      ]
    },
    {
      "name": "Usain Bolt",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Usain_Bolt_Rio_100m_final_2016k.jpg",
      "truths": [
        "He set the 100 metres world record of 9.58 seconds in 2009.",
        "He is from Jamaica.",
        "He won the Olympic 100 metres three times in a row.",
        "He set the 200 metres world record of 19.19 seconds."
      ],
      "lies": [
        "He never won a relay medal.",
        "He won the marathon at the 2016 Olympics.",
        "He won the Olympic marathon."
      ]
    },
    {
      "name": "Michael Jordan",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Michael_Jordan_in_2014.jpg",
      "truths": [
        "He won six NBA championships with the Chicago Bulls.",
        "He won two Olympic gold medals with the U.S. team.",
        "He played professional minor-league baseball in 1994.",
        "He wore the number 23 for most of his career.",
        "He played college basketball for the University of North Carolina."
      ],
      "lies": [
        "He never won an Olympic gold medal.",
        "He spent his last seasons playing in Europe.",
        "He was the first pick of the 1984 NBA draft."
      ]
    },
    {
      "name": "Roger Federer",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Roger_Federer_(26_June_2009,_Wimbledon)_2_new.jpg",
      "truths": [
        "He won the men's singles at Wimbledon eight times.",
        "He is from Switzerland.",
        "He won 20 Grand Slam singles titles.",
        "He won an Olympic gold medal in doubles at Beijing 2008."
      ],
      "lies": [
        "He won the French Open ten times.",
        "He never won the French Open.",
        "He played left-handed."
      ]
    },
    {
      "name": "Ayrton Senna",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Ayrton_Senna_8.jpg",
      "truths": [
        "He won the Formula One world championship three times.",
        "He was from Brazil.",
        "He won the Monaco Grand Prix six times.",
        "He won all three of his titles driving for McLaren."
      ],
      "lies": [
        "He started his career in rally driving.",
        "He retired from racing to become a team owner.",
        "He also won the Indianapolis 500."
      ]
    },
    {
      "name": "Nadia Comăneci",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Nadia_Comaneci_1976.jpg",
      "truths": [
        "She scored the first perfect 10 in Olympic gymnastics, in 1976.",
        "She was born in Romania.",
        "She was 14 years old at the 1976 Montreal Olympics.",
        "She won three gold medals at the 1976 Olympics."
      ],
      "lies": [
        "She never competed at the Olympics again after 1976.",
        "She later coached the Soviet gymnastics team.",
        "She competed for the Soviet Union."
      ]
    },
    {
      "name": "Steve Jobs",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Steve_Jobs_Headshot_2010-CROP_(cropped_2).jpg",
      "truths": [
        "He co-founded Apple with Steve Wozniak in 1976.",
        "He was chief executive of the animation studio Pixar.",
        "He introduced the first iPhone in 2007.",
        "He founded the computer company NeXT.",
        "He was born in San Francisco in 1955."
      ],
      "lies": [
        "He co-founded Microsoft.",
        "He graduated from Stanford University.",
        "He founded Microsoft."
      ]
    },
    {
      "name": "Alfred Hitchcock",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Hitchcock,_Alfred_02.jpg",
      "truths": [
        "He was born in London in 1899.",
        "He directed Psycho and The Birds.",
        "He made brief cameo appearances in many of his own films.",
        "He hosted the TV series Alfred Hitchcock Presents.",
        "He never won a competitive Academy Award for Best Director."
      ],
      "lies": [
        "He directed the musical The Sound of Music.",
        "He directed the film Jaws.",
        "He began his career as a stage magician."
      ]
    },
    {
      "name": "Julius Caesar",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Gaius_Iulius_Caesar_(Vatican_Museum).jpg",
      "truths": [
        "He crossed the Rubicon river with his army in 49 BC.",
        "He was killed on the Ides of March in 44 BC.",
        "The month of July is named after him.",
        "He wrote an account of his wars in Gaul.",
        "He introduced the Julian calendar."
      ],
      "lies": [
        "He was the first Roman emperor.",
        "He was killed in battle against the Gauls.",
        "He conquered Britain and made it a Roman province."
      ]
    },
    {
      "name": "Elizabeth I",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Darnley_stage_3.jpg",
      "truths": [
        "She was the daughter of Henry VIII and Anne Boleyn.",
        "She reigned over England from 1558 to 1603.",
        "Her navy defeated the Spanish Armada in 1588.",
        "She never married.",
        "She was the last monarch of the House of Tudor."
      ],
      "lies": [
        "She had three children.",
        "She reigned for more than 60 years.",
        "She lived to the age of ninety."
      ]
    },
    {
      "name": "Coco Chanel",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Coco_Chanel_in_Los_Angeles,_1931_(cropped).jpg",
      "truths": [
        "She founded the fashion house Chanel.",
        "She launched the perfume Chanel No. 5 in 1921.",
        "She was born in Saumur, France, in 1883.",
        "She made the little black dress popular."
      ],
      "lies": [
        "She grew up in a wealthy Parisian family.",
        "She designed the uniforms of the French army.",
        "She was trained as a lawyer."
      ]
    },
    {
      "name": "Harry Houdini",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Harry_Houdini_circa_1899.jpg",
      "truths": [
        "He was born in Budapest in 1874.",
        "His birth name was Erik Weisz.",
        "He was famous for escaping from handcuffs, chains and straitjackets.",
        "He performed the Chinese Water Torture Cell escape.",
        "He campaigned to expose fake spiritualist mediums."
      ],
      "lies": [
        "He drowned during a water escape on stage.",
        "He never flew an aeroplane.",
        "He made the first powered flight across the English Channel."
      ]
    },
    {
      "name": "Orville Wright",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Orville_Wright_1905-crop.jpg",
      "truths": [
        "With his brother Wilbur, he made the first powered aeroplane flights in 1903.",
        "Their first flights took place near Kitty Hawk, North Carolina.",
        "He piloted the very first flight, which lasted about 12 seconds.",
        "He and Wilbur ran a bicycle shop in Dayton, Ohio."
      ],
      "lies": [
        "He was the first to fly across the English Channel.",
        "The very first flight lasted more than an hour.",
        "He died in a plane crash."
      ]
    },
    {
      "name": "Sigmund Freud",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Sigmund_Freud,_by_Max_Halberstadt_(cropped).jpg",
      "truths": [
        "He founded psychoanalysis.",
        "He was born in 1856 in Freiberg, in today's Czech Republic.",
        "He wrote The Interpretation of Dreams.",
        "He lived and worked in Vienna for most of his life.",
        "He moved to London in 1938."
      ],
      "lies": [
        "He was born in Berlin.",
        "He was a student of Carl Jung.",
        "He won the Nobel Prize in Medicine."
      ]
    },
    {
      "name": "Claude Monet",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Claude_Monet_1899_Nadar_crop.jpg",
      "truths": [
        "He was a founder of French Impressionism.",
        "His painting Impression, Sunrise gave Impressionism its name.",
        "He painted many pictures of the water lilies in his garden at Giverny.",
        "He was born in Paris in 1840."
      ],
      "lies": [
        "He painted The Starry Night.",
        "His famous water-lily garden was in Arles.",
        "He lost his sight completely by the age of forty."
      ]
    },
    {
      "name": "Michelangelo",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Miguel_%C3%81ngel,_por_Daniele_da_Volterra_(detalle).jpg",
      "truths": [
        "He painted the ceiling of the Sistine Chapel.",
        "He carved the marble statue of David in Florence.",
        "He designed the dome of St Peter's Basilica in Rome.",
        "He was born in 1475 in Caprese, Tuscany."
      ],
      "lies": [
        "He painted the Mona Lisa.",
        "He spent most of his life in Paris.",
        "He sculpted The Thinker."
      ]
    },
    {
      "name": "Salvador Dalí",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Salvador_Dal%C3%AD_1939.jpg",
      "truths": [
        "He painted The Persistence of Memory, with its melting clocks.",
        "He was born in Figueres, Catalonia, in 1904.",
        "He was a leading figure of Surrealism.",
        "He was known for his upturned, waxed moustache.",
        "He designed the logo of Chupa Chups lollipops."
      ],
      "lies": [
        "He co-founded Cubism with Pablo Picasso.",
        "He painted The Starry Night.",
        "He painted Guernica."
      ]
    },
    {
      "name": "J. R. R. Tolkien",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/J._R._R._Tolkien,_ca._1925.jpg",
      "truths": [
        "He wrote The Hobbit and The Lord of the Rings.",
        "He was a professor at the University of Oxford.",
        "He was born in Bloemfontein, South Africa, in 1892.",
        "He invented whole languages, including the Elvish tongues.",
        "He was a friend of the writer C. S. Lewis."
      ],
      "lies": [
        "He wrote The Chronicles of Narnia.",
        "He was born in Edinburgh.",
        "He fought in the Second World War as a tank commander."
      ]
    },
    {
      "name": "Louis Pasteur",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Louis_Pasteur,_foto_av_Paul_Nadar,_Crisco_edit.jpg",
      "truths": [
        "He developed the heating process called pasteurisation.",
        "He made one of the first vaccines against rabies.",
        "He was born in Dole, France, in 1822.",
        "He founded the Pasteur Institute in Paris."
      ],
      "lies": [
        "He discovered penicillin.",
        "He was a famous surgeon at a Paris hospital.",
        "He won the Nobel Prize in Medicine."
      ]
    },
    {
      "name": "Jacques Cousteau",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Jacques-Yves_Cousteau_(1972).jpg",
      "truths": [
        "He co-developed the Aqua-Lung diving apparatus.",
        "His research ship was called Calypso.",
        "His film The Silent World won the Palme d'Or in 1956.",
        "He was an officer in the French Navy."
      ],
      "lies": [
        "He discovered the wreck of the Titanic.",
        "He was Canadian.",
        "He was the first person to reach the bottom of the Mariana Trench."
      ]
    },
    {
      "name": "Valentina Tereshkova",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Valentina_Tereshkova_1963.jpg",
      "truths": [
        "She was the first woman to fly in space, in 1963.",
        "Her spacecraft was Vostok 6.",
        "She orbited the Earth 48 times.",
        "Her radio call sign was Chaika, which means seagull."
      ],
      "lies": [
        "She trained as a fighter pilot before flying.",
        "She flew into space in 1973.",
        "She later flew to the Moon."
      ]
    },
    {
      "name": "Sally Ride",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Sally_Ride_(1984).jpg",
      "truths": [
        "She was the first American woman in space, in 1983.",
        "She flew on the Space Shuttle Challenger.",
        "She earned a PhD in physics from Stanford University.",
        "She served on the panels that investigated both Space Shuttle disasters."
      ],
      "lies": [
        "She walked on the Moon.",
        "She flew to the Moon on Apollo 17.",
        "She earned her PhD at Harvard University."
      ]
    },
    {
      "name": "Ferdinand Magellan",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Ferdinand_Magellan.jpg",
      "truths": [
        "He led the first expedition to sail all the way around the world.",
        "He was born in Portugal.",
        "He sailed for the King of Spain.",
        "The Strait of Magellan, near the tip of South America, is named after him.",
        "He died in the Philippines before the voyage was over."
      ],
      "lies": [
        "He completed the voyage and returned home to a hero's welcome.",
        "He returned home a hero after his voyage.",
        "He discovered the Cape of Good Hope."
      ]
    },
    {
      "name": "Hans Christian Andersen",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/HC_Andersen_1869_by_Thora_Hallager.jpg",
      "truths": [
        "He wrote the fairy tale The Little Mermaid.",
        "He was born in Odense, Denmark, in 1805.",
        "He wrote The Ugly Duckling and The Snow Queen.",
        "A statue of his Little Mermaid sits by the harbour in Copenhagen."
      ],
      "lies": [
        "He collected fairy tales together with his brother Wilhelm.",
        "He wrote the story of Pinocchio.",
        "He wrote the first version of Cinderella."
      ]
    },
    {
      "name": "Leo Tolstoy",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Leo_Tolstoy.jpg",
      "truths": [
        "He wrote War and Peace.",
        "He wrote the novel Anna Karenina.",
        "He was born in 1828 on the family estate of Yasnaya Polyana.",
        "He served as an artillery officer in the Crimean War."
      ],
      "lies": [
        "He wrote Crime and Punishment.",
        "He won the Nobel Prize in Literature.",
        "He spent his last years in exile in Paris."
      ]
    },
    {
      "name": "Fyodor Dostoevsky",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Fyodor_Dostoevsky.jpg",
      "truths": [
        "He wrote Crime and Punishment.",
        "He wrote The Brothers Karamazov.",
        "He was sent to a prison camp in Siberia.",
        "He faced a mock execution in 1849."
      ],
      "lies": [
        "He wrote the novel War and Peace.",
        "He worked for many years as a ship's doctor.",
        "He spent most of his life in London."
      ]
    },
    {
      "name": "Jules Verne",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Jules_Verne.jpg",
      "truths": [
        "He wrote Twenty Thousand Leagues Under the Seas.",
        "He wrote Around the World in Eighty Days.",
        "He was born in Nantes, France, in 1828.",
        "He wrote Journey to the Centre of the Earth."
      ],
      "lies": [
        "The War of the Worlds is one of his novels.",
        "He studied medicine in Vienna.",
        "He was a captain in the French navy."
      ]
    },
    {
      "name": "H. G. Wells",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/H._G._Wells.jpg",
      "truths": [
        "He wrote The War of the Worlds.",
        "He wrote The Time Machine.",
        "He wrote The Invisible Man.",
        "He was born in Bromley, Kent, in 1866."
      ],
      "lies": [
        "He wrote Frankenstein.",
        "He was an American journalist.",
        "He wrote Twenty Thousand Leagues Under the Seas."
      ]
    },
    {
      "name": "Mary Shelley",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Mary_Shelley.jpg",
      "truths": [
        "She wrote Frankenstein.",
        "She was the daughter of the writer Mary Wollstonecraft.",
        "She married the poet Percy Bysshe Shelley.",
        "She began Frankenstein during a stay near Lake Geneva in 1816."
      ],
      "lies": [
        "She wrote Dracula.",
        "She was the sister of Lord Byron.",
        "She wrote Wuthering Heights."
      ]
    },
    {
      "name": "Charlotte Brontë",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Charlotte_Brontë.jpg",
      "truths": [
        "She wrote Jane Eyre.",
        "She first published under the pen name Currer Bell.",
        "Her sisters Emily and Anne were also novelists.",
        "She grew up in Haworth, Yorkshire."
      ],
      "lies": [
        "She wrote Pride and Prejudice.",
        "She lived most of her life in London.",
        "She wrote Wuthering Heights."
      ]
    },
    {
      "name": "Oscar Wilde",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Oscar_Wilde.jpg",
      "truths": [
        "He wrote The Picture of Dorian Gray.",
        "He wrote the play The Importance of Being Earnest.",
        "He was born in Dublin in 1854.",
        "He died in Paris in 1900."
      ],
      "lies": [
        "He wrote Dracula.",
        "He was a professor at Cambridge.",
        "He wrote A Christmas Carol."
      ]
    },
    {
      "name": "Ernest Hemingway",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Ernest_Hemingway.jpg",
      "truths": [
        "He wrote The Old Man and the Sea.",
        "He won the Nobel Prize in Literature in 1954.",
        "He drove an ambulance in Italy in the First World War.",
        "He wrote A Farewell to Arms."
      ],
      "lies": [
        "He wrote The Great Gatsby.",
        "He was born in London.",
        "He never visited Spain."
      ]
    },
    {
      "name": "Edgar Allan Poe",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Edgar_Allan_Poe.jpg",
      "truths": [
        "He wrote the poem The Raven.",
        "He wrote the story The Tell-Tale Heart.",
        "He was born in Boston in 1809.",
        "He is often credited with inventing the detective story."
      ],
      "lies": [
        "He wrote Moby-Dick.",
        "He lived to the age of eighty.",
        "He wrote the Sherlock Holmes stories."
      ]
    },
    {
      "name": "Arthur Conan Doyle",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Arthur_Conan_Doyle.jpg",
      "truths": [
        "He created the detective Sherlock Holmes.",
        "He trained as a doctor in Edinburgh.",
        "He wrote The Hound of the Baskervilles.",
        "He was born in Edinburgh in 1859."
      ],
      "lies": [
        "Hercule Poirot was his most famous detective.",
        "He was a police inspector in London.",
        "He wrote Treasure Island."
      ]
    },
    {
      "name": "Virginia Woolf",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Virginia_Woolf.jpg",
      "truths": [
        "She wrote Mrs Dalloway.",
        "She wrote To the Lighthouse.",
        "She was a member of the Bloomsbury Group.",
        "She and her husband Leonard founded the Hogarth Press."
      ],
      "lies": [
        "She wrote Jane Eyre.",
        "She was born in New York.",
        "She won the Nobel Prize in Literature."
      ]
    },
    {
      "name": "Dante Alighieri",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Dante_Alighieri.jpg",
      "truths": [
        "He wrote the Divine Comedy.",
        "He was born in Florence.",
        "He was exiled from Florence in 1302.",
        "He died in Ravenna in 1321."
      ],
      "lies": [
        "He wrote The Decameron.",
        "He was a Pope.",
        "He wrote only in Latin."
      ]
    },
    {
      "name": "Miguel de Cervantes",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Miguel_de_Cervantes.jpg",
      "truths": [
        "He wrote Don Quixote.",
        "He lost the use of his left hand at the Battle of Lepanto.",
        "He was held captive in Algiers for five years.",
        "He died in Madrid in 1616."
      ],
      "lies": [
        "He wrote Romeo and Juliet.",
        "He was a king of Spain.",
        "He wrote The Divine Comedy."
      ]
    },
    {
      "name": "Rembrandt",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Rembrandt.jpg",
      "truths": [
        "He painted The Night Watch.",
        "He was born in Leiden in 1606.",
        "He painted many self-portraits over his life.",
        "He lived and worked in Amsterdam."
      ],
      "lies": [
        "He painted Girl with a Pearl Earring.",
        "He died a wealthy man.",
        "He was a court painter to the King of Spain."
      ]
    },
    {
      "name": "Johannes Vermeer",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Johannes_Vermeer.jpg",
      "truths": [
        "He painted Girl with a Pearl Earring.",
        "He lived and worked in Delft.",
        "He painted The Milkmaid.",
        "Only about 35 paintings are firmly credited to him."
      ],
      "lies": [
        "He painted The Night Watch.",
        "He was a court painter in Madrid.",
        "He painted hundreds of pictures a year."
      ]
    },
    {
      "name": "Raphael",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Raphael.jpg",
      "truths": [
        "He painted The School of Athens in the Vatican.",
        "He was born in Urbino in 1483.",
        "He died in Rome at the age of 37.",
        "He painted the Sistine Madonna."
      ],
      "lies": [
        "The ceiling of the Sistine Chapel is his work.",
        "He lived to the age of ninety.",
        "He trained in Paris under French masters."
      ]
    },
    {
      "name": "Sandro Botticelli",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Sandro_Botticelli.jpg",
      "truths": [
        "He painted The Birth of Venus.",
        "He painted Primavera.",
        "He worked in Florence.",
        "He painted frescoes on the walls of the Sistine Chapel."
      ],
      "lies": [
        "He painted the Mona Lisa.",
        "He was born in Venice.",
        "He only ever carved marble statues."
      ]
    },
    {
      "name": "Edvard Munch",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Edvard_Munch.jpg",
      "truths": [
        "He painted The Scream.",
        "He was Norwegian.",
        "He made several versions of The Scream.",
        "He died in 1944."
      ],
      "lies": [
        "He painted The Starry Night.",
        "He lived all his life in Paris.",
        "He was famous as a sculptor."
      ]
    },
    {
      "name": "Gustav Klimt",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Gustav_Klimt.jpg",
      "truths": [
        "He painted The Kiss.",
        "He was born near Vienna in 1862.",
        "He was a founder of the Vienna Secession.",
        "He used gold leaf in many of his paintings."
      ],
      "lies": [
        "He painted The Scream.",
        "He was French.",
        "He painted Guernica."
      ]
    },
    {
      "name": "Andy Warhol",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Andy_Warhol.jpg",
      "truths": [
        "He made prints of Campbell's Soup Cans.",
        "He was a leading figure of Pop Art.",
        "His studio in New York was called The Factory.",
        "He was born in Pittsburgh in 1928."
      ],
      "lies": [
        "He painted The Persistence of Memory.",
        "He spent most of his career in Rome.",
        "He was a famous jazz trumpeter."
      ]
    },
    {
      "name": "Georgia O'Keeffe",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Georgia_O'Keeffe.jpg",
      "truths": [
        "She was famous for her paintings of large flowers.",
        "She lived and painted in New Mexico.",
        "She was married to the photographer Alfred Stieglitz.",
        "She was born in Wisconsin in 1887."
      ],
      "lies": [
        "She painted The Kiss.",
        "She spent most of her career in Paris.",
        "She painted the ceiling of a chapel in Rome."
      ]
    },
    {
      "name": "Antoni Gaudí",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Antoni_Gaudí.jpg",
      "truths": [
        "He designed the Sagrada Família in Barcelona.",
        "He designed Park Güell.",
        "He was born in Catalonia in 1852.",
        "He died after being hit by a tram in 1926."
      ],
      "lies": [
        "He designed the Eiffel Tower.",
        "The Guggenheim Museum in Bilbao is his work.",
        "He spent most of his life in Madrid."
      ]
    },
    {
      "name": "Gustave Eiffel",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Gustave_Eiffel.jpg",
      "truths": [
        "His company built the Eiffel Tower.",
        "His company built the iron frame inside the Statue of Liberty.",
        "He was born in Dijon in 1832.",
        "The Eiffel Tower opened for the World's Fair of 1889."
      ],
      "lies": [
        "He designed the Sagrada Família.",
        "He designed the Golden Gate Bridge.",
        "He was a painter of the Impressionist school."
      ]
    },
    {
      "name": "Johannes Gutenberg",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Johannes_Gutenberg.jpg",
      "truths": [
        "He introduced printing with movable metal type in Europe.",
        "He printed the Gutenberg Bible.",
        "He worked in Mainz, Germany.",
        "He was a goldsmith by training."
      ],
      "lies": [
        "He invented the telescope.",
        "He was born in London.",
        "He printed the first newspaper in America."
      ]
    },
    {
      "name": "Archimedes",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Archimedes.jpg",
      "truths": [
        "He lived in Syracuse, Sicily.",
        "He is said to have shouted Eureka in his bath.",
        "He found close bounds for the value of pi.",
        "He was killed when Roman soldiers took Syracuse."
      ],
      "lies": [
        "He was born in Athens.",
        "He invented the printing press.",
        "He was a Roman emperor."
      ]
    },
    {
      "name": "Aristotle",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Aristotle.jpg",
      "truths": [
        "He was a pupil of Plato.",
        "He taught the young Alexander the Great.",
        "He founded a school in Athens called the Lyceum.",
        "He was born in Stagira in northern Greece."
      ],
      "lies": [
        "He was the teacher of Socrates.",
        "He wrote The Republic.",
        "He was a Roman senator."
      ]
    },
    {
      "name": "Alexander the Great",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Alexander_the_Great.jpg",
      "truths": [
        "He was king of Macedon.",
        "He was taught by Aristotle.",
        "He founded the city of Alexandria in Egypt.",
        "He died in Babylon at the age of 32."
      ],
      "lies": [
        "He conquered China.",
        "He was a Roman emperor.",
        "He lived to the age of seventy."
      ]
    },
    {
      "name": "Cleopatra",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Cleopatra.jpg",
      "truths": [
        "She was the last active ruler of Ptolemaic Egypt.",
        "She had a son with Julius Caesar.",
        "She allied with Mark Antony.",
        "She was of Greek Macedonian descent."
      ],
      "lies": [
        "She built the Great Pyramid of Giza.",
        "She was born in Rome.",
        "She ruled Egypt for over fifty years."
      ]
    },
    {
      "name": "Joan of Arc",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Joan_of_Arc.jpg",
      "truths": [
        "She led French troops at the Siege of Orléans.",
        "She was burned at the stake in Rouen in 1431.",
        "She was declared a saint in 1920.",
        "She was born in Domrémy, France."
      ],
      "lies": [
        "She was a queen of France.",
        "She lived to old age in a convent.",
        "She fought against the Spanish."
      ]
    },
    {
      "name": "Genghis Khan",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Genghis_Khan.jpg",
      "truths": [
        "He founded the Mongol Empire.",
        "His birth name was Temüjin.",
        "He united the Mongol tribes in 1206.",
        "He died in 1227."
      ],
      "lies": [
        "He built the Great Wall of China.",
        "He was a Chinese emperor of the Ming dynasty.",
        "He was born in Persia."
      ]
    },
    {
      "name": "Charlemagne",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Charlemagne.jpg",
      "truths": [
        "He was crowned Emperor by the Pope in 800.",
        "He was King of the Franks.",
        "His capital was at Aachen.",
        "His name means Charles the Great."
      ],
      "lies": [
        "He was the first king of England.",
        "He was a Viking chief.",
        "He lived in the 1200s."
      ]
    },
    {
      "name": "Henry VIII",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Henry_VIII.jpg",
      "truths": [
        "He married six times.",
        "He broke with the Pope and led the Church of England.",
        "He was the father of Elizabeth I.",
        "He was a king of the House of Tudor."
      ],
      "lies": [
        "Queen Victoria was his daughter.",
        "He was beheaded in the Tower of London.",
        "He was King of Scotland."
      ]
    },
    {
      "name": "Catherine the Great",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Catherine_the_Great.jpg",
      "truths": [
        "She was Empress of Russia from 1762 to 1796.",
        "She was born in Stettin, Prussia.",
        "She came to power after her husband Peter III was overthrown.",
        "She wrote letters to the philosopher Voltaire."
      ],
      "lies": [
        "She was Russian by birth.",
        "She was the wife of Peter the Great.",
        "She ruled Russia for over sixty years."
      ]
    },
    {
      "name": "Louis XIV",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Louis_XIV.jpg",
      "truths": [
        "He was known as the Sun King.",
        "He reigned for 72 years.",
        "He moved the royal court to Versailles.",
        "He became king at the age of four."
      ],
      "lies": [
        "He was beheaded during the French Revolution.",
        "He built the Eiffel Tower.",
        "He was King of Spain."
      ]
    },
    {
      "name": "Marie Antoinette",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Marie_Antoinette.jpg",
      "truths": [
        "She was born an Archduchess of Austria.",
        "She married the future Louis XVI of France.",
        "She was executed by guillotine in 1793.",
        "She was a daughter of Empress Maria Theresa."
      ],
      "lies": [
        "She escaped to England after the Revolution.",
        "She was born in Paris.",
        "She was Queen of Spain."
      ]
    },
    {
      "name": "Peter the Great",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Peter_the_Great.jpg",
      "truths": [
        "He founded the city of Saint Petersburg.",
        "He was Tsar of Russia.",
        "He travelled in Western Europe incognito.",
        "He was about two metres tall."
      ],
      "lies": [
        "He was the last of the Russian Tsars.",
        "He was born in Paris.",
        "He sold Alaska to the United States."
      ]
    },
    {
      "name": "Simón Bolívar",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Simón_Bolívar.jpg",
      "truths": [
        "He led several South American countries to independence from Spain.",
        "Bolivia is named after him.",
        "He was born in Caracas in 1783.",
        "He was the first President of Gran Colombia."
      ],
      "lies": [
        "He spent his whole life in Spain.",
        "He led Mexico to independence.",
        "He was a Portuguese explorer."
      ]
    },
    {
      "name": "Lionel Messi",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Lionel_Messi.jpg",
      "truths": [
        "He won the World Cup with Argentina in 2022.",
        "He played for FC Barcelona for more than 15 years.",
        "He won his first Ballon d'Or in 2009.",
        "He joined Inter Miami in 2023."
      ],
      "lies": [
        "He has played for Real Madrid.",
        "He began his professional career in England.",
        "He played for Manchester United."
      ]
    },
    {
      "name": "Michael Phelps",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Michael_Phelps.jpg",
      "truths": [
        "He won 23 Olympic gold medals.",
        "He won eight gold medals at the 2008 Beijing Olympics.",
        "He competed in swimming.",
        "He took part in five Olympic Games."
      ],
      "lies": [
        "He won a gold medal in the marathon.",
        "He competed for Australia.",
        "His first Olympic gold came in 1996."
      ]
    },
    {
      "name": "Simone Biles",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Simone_Biles.jpg",
      "truths": [
        "She is an American gymnast.",
        "Several gymnastics moves are named after her.",
        "She won four gold medals at the 2016 Rio Olympics.",
        "She won the Olympic all-around title in 2016 and 2024."
      ],
      "lies": [
        "She competed for Canada.",
        "She won the Olympic marathon.",
        "She retired before the 2016 Olympics."
      ]
    },
    {
      "name": "Tom Hanks",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Tom_Hanks.jpg",
      "truths": [
        "He won the Best Actor Oscar for Philadelphia.",
        "He won the Best Actor Oscar for Forrest Gump.",
        "He voiced Woody in Toy Story.",
        "He starred in Saving Private Ryan."
      ],
      "lies": [
        "He played James Bond.",
        "He directed Jaws.",
        "He played the lead in Titanic."
      ]
    },
    {
      "name": "Meryl Streep",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Meryl_Streep.jpg",
      "truths": [
        "She has won three Academy Awards.",
        "She starred in The Devil Wears Prada.",
        "She played Margaret Thatcher in The Iron Lady.",
        "She starred in Mamma Mia!"
      ],
      "lies": [
        "She played Holly Golightly in Breakfast at Tiffany's.",
        "She has never been nominated for an Oscar.",
        "She had a role in the first Star Wars film."
      ]
    },
    {
      "name": "Paul McCartney",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Paul_McCartney.jpg",
      "truths": [
        "He was a member of the Beatles.",
        "He formed the band Wings after the Beatles.",
        "He wrote the song Yesterday.",
        "He played bass guitar in the Beatles."
      ],
      "lies": [
        "He was the Beatles' drummer.",
        "He also played in the Rolling Stones.",
        "Imagine is one of his songs."
      ]
    },
    {
      "name": "Steven Spielberg",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Steven_Spielberg.jpg",
      "truths": [
        "He directed Jaws.",
        "He directed E.T. the Extra-Terrestrial.",
        "He won the Best Director Oscar for Schindler's List.",
        "He co-founded the studio DreamWorks."
      ],
      "lies": [
        "He directed The Godfather.",
        "He directed 2001: A Space Odyssey.",
        "He has never won an Oscar."
      ]
    },
    {
      "name": "Johannes Kepler",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Johannes_Kepler.jpg",
      "truths": [
        "He described the laws of planetary motion.",
        "He worked as an assistant to the astronomer Tycho Brahe.",
        "He showed that the planets move in ellipses.",
        "He was born in Germany in 1571."
      ],
      "lies": [
        "He invented the telescope.",
        "He proved that the Sun goes around the Earth.",
        "He was a Catholic cardinal."
      ]
    },
    {
      "name": "Nicolaus Copernicus",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Nicolaus_Copernicus.jpg",
      "truths": [
        "He placed the Sun, not the Earth, at the centre of the universe.",
        "He was born in Toruń in 1473.",
        "His book On the Revolutions was published in the year he died.",
        "He also studied medicine and law."
      ],
      "lies": [
        "He was burned at the stake for his ideas.",
        "He discovered the moons of Jupiter.",
        "He was Italian."
      ]
    },
    {
      "name": "Michael Faraday",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Michael_Faraday.jpg",
      "truths": [
        "He discovered electromagnetic induction.",
        "He began work as a bookbinder's apprentice.",
        "He gave Christmas lectures at the Royal Institution.",
        "The unit of capacitance, the farad, is named after him."
      ],
      "lies": [
        "He invented the telephone.",
        "He studied at Cambridge University.",
        "He won the Nobel Prize in Physics."
      ]
    },
    {
      "name": "James Clerk Maxwell",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/James_Clerk_Maxwell.jpg",
      "truths": [
        "He formulated the equations of electromagnetism.",
        "He was born in Edinburgh in 1831.",
        "He showed that light is an electromagnetic wave.",
        "He produced an early colour photograph in 1861."
      ],
      "lies": [
        "He invented the light bulb.",
        "He won the Nobel Prize in Physics.",
        "Dublin was the city of his birth."
      ]
    },
    {
      "name": "Gregor Mendel",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Gregor_Mendel.jpg",
      "truths": [
        "He studied inheritance by breeding pea plants.",
        "He was an Augustinian friar.",
        "He worked in Brno, in today's Czech Republic.",
        "His work was widely recognised only after his death."
      ],
      "lies": [
        "He discovered the structure of DNA.",
        "He was a professor at Oxford.",
        "He bred racehorses for the Emperor of Austria."
      ]
    },
    {
      "name": "Rosalind Franklin",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Rosalind_Franklin.jpg",
      "truths": [
        "Her X-ray photographs helped reveal the structure of DNA.",
        "She was born in London in 1920.",
        "Her famous image of DNA is known as Photo 51.",
        "She also studied the structure of viruses."
      ],
      "lies": [
        "She won the Nobel Prize for the structure of DNA.",
        "She discovered penicillin.",
        "She was the first woman in space."
      ]
    },
    {
      "name": "Alexander Fleming",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Alexander_Fleming.jpg",
      "truths": [
        "He discovered penicillin in 1928.",
        "He was born in Scotland.",
        "He shared the 1945 Nobel Prize in Physiology or Medicine.",
        "He worked at St Mary's Hospital in London."
      ],
      "lies": [
        "He invented the vaccine against smallpox.",
        "Canada was the country of his birth.",
        "He discovered X-rays."
      ]
    },
    {
      "name": "Edward Jenner",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Edward_Jenner.jpg",
      "truths": [
        "He developed the smallpox vaccine.",
        "He tested his vaccine using cowpox in 1796.",
        "He was an English country doctor.",
        "He lived in Berkeley, Gloucestershire."
      ],
      "lies": [
        "He discovered penicillin.",
        "He was a surgeon in Napoleon's army.",
        "He developed a vaccine against polio."
      ]
    },
    {
      "name": "Dmitri Mendeleev",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Dmitri_Mendeleev.jpg",
      "truths": [
        "He created the periodic table of the elements.",
        "He was Russian.",
        "He left gaps in his table for elements yet to be found.",
        "The element mendelevium is named after him."
      ],
      "lies": [
        "He discovered radium.",
        "He won the Nobel Prize in Chemistry twice.",
        "He was born in Paris."
      ]
    },
    {
      "name": "Alexander Graham Bell",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Alexander_Graham_Bell.jpg",
      "truths": [
        "He patented the first practical telephone in 1876.",
        "He was born in Edinburgh in 1847.",
        "He taught deaf students.",
        "He was one of the founders of the National Geographic Society."
      ],
      "lies": [
        "He invented the light bulb.",
        "New York was the city of his birth.",
        "He invented the radio."
      ]
    },
    {
      "name": "Guglielmo Marconi",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Guglielmo_Marconi.jpg",
      "truths": [
        "He pioneered long-distance radio transmission.",
        "He was born in Bologna, Italy.",
        "He shared the 1909 Nobel Prize in Physics.",
        "He sent a radio signal across the Atlantic in 1901."
      ],
      "lies": [
        "He invented the telephone.",
        "He was German.",
        "He invented television."
      ]
    },
    {
      "name": "Henry Ford",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Henry_Ford.jpg",
      "truths": [
        "He founded the Ford Motor Company.",
        "He made the Model T car.",
        "He made the moving assembly line famous in car making.",
        "He was born in Michigan in 1863."
      ],
      "lies": [
        "He invented the first motor car.",
        "He founded General Motors.",
        "Germany was the country of his birth."
      ]
    },
    {
      "name": "Karl Benz",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Karl_Benz.jpg",
      "truths": [
        "He built one of the first practical motor cars in 1885.",
        "He was born in Germany in 1844.",
        "His wife Bertha made the first long car journey in 1888.",
        "His name lives on in Mercedes-Benz."
      ],
      "lies": [
        "He founded the Ford Motor Company.",
        "He was French.",
        "He built the first aeroplane."
      ]
    },
    {
      "name": "Louis Braille",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Louis_Braille.jpg",
      "truths": [
        "He invented a reading system for blind people.",
        "He lost his sight after an accident as a child.",
        "He was born in France in 1809.",
        "His system uses raised dots."
      ],
      "lies": [
        "He invented sign language.",
        "He was Swiss.",
        "He became blind in old age."
      ]
    },
    {
      "name": "Mother Teresa",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Mother_Teresa.jpg",
      "truths": [
        "She founded the Missionaries of Charity.",
        "She worked for decades in Kolkata, India.",
        "She won the Nobel Peace Prize in 1979.",
        "She was born in Skopje in 1910."
      ],
      "lies": [
        "She was a queen of Albania.",
        "She founded the Red Cross.",
        "She lived in Rome all her life."
      ]
    },
    {
      "name": "Harriet Tubman",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Harriet_Tubman.jpg",
      "truths": [
        "She escaped from slavery in 1849.",
        "She led many enslaved people to freedom on the Underground Railroad.",
        "She served as a scout and spy for the Union Army.",
        "She was born in Maryland."
      ],
      "lies": [
        "She was the first woman elected to Congress.",
        "She was Canadian by birth.",
        "She wrote Uncle Tom's Cabin."
      ]
    },
    {
      "name": "Rosa Parks",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Rosa_Parks.jpg",
      "truths": [
        "She refused to give up her bus seat in Montgomery, Alabama, in 1955.",
        "Her arrest led to the Montgomery bus boycott.",
        "She was awarded the Congressional Gold Medal.",
        "She later lived and worked in Detroit."
      ],
      "lies": [
        "She was the first woman on the Supreme Court.",
        "She gave the I Have a Dream speech.",
        "She was arrested in New York City."
      ]
    },
    {
      "name": "Frederick Douglass",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Frederick_Douglass.jpg",
      "truths": [
        "He escaped from slavery in 1838.",
        "He wrote a famous autobiography about his life in slavery.",
        "He published the newspaper The North Star.",
        "He was born in Maryland."
      ],
      "lies": [
        "He was President of the United States.",
        "He was English by birth.",
        "He wrote Uncle Tom's Cabin."
      ]
    },
    {
      "name": "Susan B. Anthony",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Susan_B._Anthony.jpg",
      "truths": [
        "She campaigned for women's right to vote.",
        "She was arrested for voting in 1872.",
        "Her portrait appeared on a U.S. dollar coin.",
        "She was born in Massachusetts in 1820."
      ],
      "lies": [
        "She served in the U.S. Senate.",
        "She founded the American Red Cross.",
        "She lived to see women win the vote in 1920."
      ]
    },
    {
      "name": "Eleanor Roosevelt",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Eleanor_Roosevelt.jpg",
      "truths": [
        "She was First Lady of the United States from 1933 to 1945.",
        "She chaired the committee that drafted the Universal Declaration of Human Rights.",
        "She was married to Franklin D. Roosevelt.",
        "She wrote a daily newspaper column called My Day."
      ],
      "lies": [
        "She served as a U.S. senator for New York.",
        "She was born in London.",
        "She was the first woman to fly across the Atlantic."
      ]
    },
    {
      "name": "Franklin D. Roosevelt",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Franklin_D._Roosevelt.jpg",
      "truths": [
        "He was elected President four times.",
        "He led the United States through most of the Second World War.",
        "His programmes against the Great Depression were called the New Deal.",
        "He used a wheelchair after an illness in 1921."
      ],
      "lies": [
        "He was the first President to be impeached.",
        "He signed the Declaration of Independence.",
        "He served only one term."
      ]
    },
    {
      "name": "John F. Kennedy",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/John_F._Kennedy.jpg",
      "truths": [
        "He was the 35th President of the United States.",
        "He was assassinated in Dallas in 1963.",
        "He was the youngest person ever elected U.S. President.",
        "He served in the Navy during the Second World War."
      ],
      "lies": [
        "He was the first President to live in the White House.",
        "He served two full terms as President.",
        "He was born in Texas."
      ]
    },
    {
      "name": "Theodore Roosevelt",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Theodore_Roosevelt.jpg",
      "truths": [
        "He won the Nobel Peace Prize in 1906.",
        "He became President after William McKinley was assassinated.",
        "The teddy bear is named after him.",
        "He led the Rough Riders in the Spanish-American War."
      ],
      "lies": [
        "He was President during the Civil War.",
        "He was the first President of the United States.",
        "He was born in Texas."
      ]
    },
    {
      "name": "Thomas Jefferson",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Thomas_Jefferson.jpg",
      "truths": [
        "He was the main author of the Declaration of Independence.",
        "He was the third President of the United States.",
        "He founded the University of Virginia.",
        "He made the Louisiana Purchase in 1803."
      ],
      "lies": [
        "He led the Continental Army.",
        "He was born in Boston.",
        "He served as the first Chief Justice."
      ]
    },
    {
      "name": "Benjamin Franklin",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Benjamin_Franklin.jpg",
      "truths": [
        "He flew a kite in a storm to study electricity.",
        "He invented bifocal glasses.",
        "He signed the Declaration of Independence.",
        "He was born in Boston in 1706."
      ],
      "lies": [
        "He was President of the United States.",
        "He invented the steam engine.",
        "London was the city of his birth."
      ]
    },
    {
      "name": "Elizabeth II",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Elizabeth_II.jpg",
      "truths": [
        "She reigned for more than 70 years.",
        "She was crowned in Westminster Abbey in 1953.",
        "She served as a mechanic in the Second World War.",
        "Her reign was the longest of any British monarch."
      ],
      "lies": [
        "She was the daughter of Queen Victoria.",
        "She abdicated in favour of her son.",
        "She was an Olympic champion in show jumping."
      ]
    },
    {
      "name": "Diana, Princess of Wales",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Diana,_Princess_of_Wales.jpg",
      "truths": [
        "She married Prince Charles in 1981.",
        "She campaigned against land mines.",
        "She was the mother of Prince William and Prince Harry.",
        "She died in a car crash in Paris in 1997."
      ],
      "lies": [
        "She was born a princess of Denmark.",
        "She became Queen in 1990.",
        "She was a famous Olympic swimmer."
      ]
    },
    {
      "name": "Mikhail Gorbachev",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Mikhail_Gorbachev.jpg",
      "truths": [
        "He was the last leader of the Soviet Union.",
        "He won the Nobel Peace Prize in 1990.",
        "His reforms were called glasnost and perestroika.",
        "He signed nuclear arms treaties with Ronald Reagan."
      ],
      "lies": [
        "He was President of Poland.",
        "He built the Berlin Wall.",
        "He led the Soviet Union during the Second World War."
      ]
    },
    {
      "name": "Giuseppe Verdi",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Giuseppe_Verdi.jpg",
      "truths": [
        "He composed the opera Aida.",
        "He composed the opera La Traviata.",
        "He was born in Italy in 1813.",
        "He composed a famous Requiem."
      ],
      "lies": [
        "He composed The Magic Flute.",
        "Vienna was the city of his birth.",
        "He composed the ballet Swan Lake."
      ]
    },
    {
      "name": "Pyotr Ilyich Tchaikovsky",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Pyotr_Ilyich_Tchaikovsky.jpg",
      "truths": [
        "He composed the ballet Swan Lake.",
        "He composed The Nutcracker.",
        "He composed the 1812 Overture.",
        "He was Russian."
      ],
      "lies": [
        "Carmen is one of his operas.",
        "He was born in Vienna.",
        "He composed The Four Seasons."
      ]
    },
    {
      "name": "Antonio Vivaldi",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Antonio_Vivaldi.jpg",
      "truths": [
        "He composed The Four Seasons.",
        "He was born in Venice in 1678.",
        "He was a Catholic priest.",
        "He was nicknamed the Red Priest because of his hair."
      ],
      "lies": [
        "He composed the Brandenburg Concertos.",
        "Vienna was the city of his birth.",
        "La Traviata is one of his operas."
      ]
    },
    {
      "name": "George Frideric Handel",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/George_Frideric_Handel.jpg",
      "truths": [
        "He composed the oratorio Messiah.",
        "He composed Music for the Royal Fireworks.",
        "He was born in Germany and settled in London.",
        "He composed Water Music."
      ],
      "lies": [
        "The Four Seasons is one of his works.",
        "He was Italian.",
        "Carmen is one of his operas."
      ]
    },
    {
      "name": "Georges Bizet",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Georges_Bizet.jpg",
      "truths": [
        "He composed the opera Carmen.",
        "He was French.",
        "He died in 1875, soon after the first night of Carmen.",
        "He won the Prix de Rome as a young composer."
      ],
      "lies": [
        "He composed The Nutcracker.",
        "He lived to old age.",
        "He composed the Messiah."
      ]
    },
    {
      "name": "Giacomo Puccini",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Giacomo_Puccini.jpg",
      "truths": [
        "He composed the opera La Bohème.",
        "He composed Madama Butterfly.",
        "He composed Tosca.",
        "His opera Turandot was left unfinished at his death."
      ],
      "lies": [
        "Carmen is one of his operas.",
        "He was German.",
        "He composed Swan Lake."
      ]
    },
    {
      "name": "Richard Wagner",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Richard_Wagner.jpg",
      "truths": [
        "He composed the Ring cycle of four operas.",
        "He built the festival theatre at Bayreuth.",
        "He composed the opera Tristan und Isolde.",
        "He was born in Leipzig in 1813."
      ],
      "lies": [
        "La Traviata is one of his operas.",
        "Paris was the city of his birth.",
        "The Four Seasons is one of his works."
      ]
    },
    {
      "name": "Igor Stravinsky",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Igor_Stravinsky.jpg",
      "truths": [
        "He composed the ballet The Rite of Spring.",
        "He composed The Firebird.",
        "He was born in Russia.",
        "He became a citizen of the United States."
      ],
      "lies": [
        "Swan Lake is one of his ballets.",
        "He was Italian.",
        "He composed Carmen."
      ]
    },
    {
      "name": "Ella Fitzgerald",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Ella_Fitzgerald.jpg",
      "truths": [
        "She was known as the First Lady of Song.",
        "She won many Grammy Awards.",
        "She was famous for scat singing.",
        "She was born in Newport News, Virginia."
      ],
      "lies": [
        "She played the trumpet.",
        "London was the city of her birth.",
        "She was a famous opera singer."
      ]
    },
    {
      "name": "Frank Sinatra",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Frank_Sinatra.jpg",
      "truths": [
        "He sang My Way.",
        "He won an Oscar for From Here to Eternity.",
        "He was born in Hoboken, New Jersey.",
        "He was nicknamed Ol' Blue Eyes."
      ],
      "lies": [
        "He was a member of the Beatles.",
        "Italy was the country of his birth.",
        "He never acted in films."
      ]
    },
    {
      "name": "Michael Jackson",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Michael_Jackson.jpg",
      "truths": [
        "His album Thriller is one of the best-selling albums of all time.",
        "He began singing with his brothers in the Jackson 5.",
        "He made the moonwalk dance famous.",
        "He was born in Gary, Indiana."
      ],
      "lies": [
        "He was a member of the Beatles.",
        "London was the city of his birth.",
        "He was a famous jazz pianist."
      ]
    },
    {
      "name": "David Bowie",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/David_Bowie.jpg",
      "truths": [
        "He created the stage character Ziggy Stardust.",
        "He was born in London in 1947.",
        "His birth name was David Jones.",
        "He recorded the song Space Oddity."
      ],
      "lies": [
        "He was the lead singer of Queen.",
        "New York was the city of his birth.",
        "He never acted in films."
      ]
    },
    {
      "name": "Whitney Houston",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Whitney_Houston.jpg",
      "truths": [
        "She sang I Will Always Love You.",
        "She starred in the film The Bodyguard.",
        "She was born in Newark, New Jersey.",
        "Her mother Cissy Houston was also a singer."
      ],
      "lies": [
        "She was a member of the Supremes.",
        "London was the city of her birth.",
        "She played the violin in an orchestra."
      ]
    },
    {
      "name": "Marilyn Monroe",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Marilyn_Monroe.jpg",
      "truths": [
        "She starred in Some Like It Hot.",
        "Her birth name was Norma Jeane Mortenson.",
        "She was born in Los Angeles in 1926.",
        "She sang Happy Birthday to President Kennedy in 1962."
      ],
      "lies": [
        "She won an Academy Award for Best Actress.",
        "Paris was the city of her birth.",
        "She starred in Breakfast at Tiffany's."
      ]
    },
    {
      "name": "Bruce Lee",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Bruce_Lee.jpg",
      "truths": [
        "He was a martial artist and actor.",
        "He starred in Enter the Dragon.",
        "He was born in San Francisco in 1940.",
        "He founded the martial art Jeet Kune Do."
      ],
      "lies": [
        "Rocky was one of his films.",
        "Tokyo was the city of his birth.",
        "He won an Olympic gold medal in judo."
      ]
    },
    {
      "name": "Akira Kurosawa",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Akira_Kurosawa.jpg",
      "truths": [
        "He directed Seven Samurai.",
        "He directed Rashomon.",
        "He was born in Tokyo in 1910.",
        "He received an honorary Academy Award in 1990."
      ],
      "lies": [
        "He directed Star Wars.",
        "Beijing was the city of his birth.",
        "He directed the film Psycho."
      ]
    },
    {
      "name": "Stanley Kubrick",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Stanley_Kubrick.jpg",
      "truths": [
        "He directed 2001: A Space Odyssey.",
        "He directed The Shining.",
        "He was born in New York City.",
        "He lived and worked in England for most of his later life."
      ],
      "lies": [
        "He directed Jaws.",
        "He won the Oscar for Best Director three times.",
        "He directed Psycho."
      ]
    },
    {
      "name": "Grace Kelly",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Grace_Kelly.jpg",
      "truths": [
        "She starred in Rear Window.",
        "She won an Oscar for The Country Girl.",
        "She married Prince Rainier III of Monaco.",
        "She was born in Philadelphia."
      ],
      "lies": [
        "She starred in Breakfast at Tiffany's.",
        "She became Queen of England.",
        "London was the city of her birth."
      ]
    },
    {
      "name": "Charles Lindbergh",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Charles_Lindbergh.jpg",
      "truths": [
        "He made the first solo non-stop flight across the Atlantic in 1927.",
        "His plane was called the Spirit of St. Louis.",
        "He flew from New York to Paris.",
        "He won a Pulitzer Prize for his book The Spirit of St. Louis."
      ],
      "lies": [
        "He was the first man to break the sound barrier.",
        "He was the first person to fly around the world alone.",
        "England was the country of his birth."
      ]
    },
    {
      "name": "James Cook",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/James_Cook.jpg",
      "truths": [
        "He mapped the coast of New Zealand.",
        "He sailed on the ship Endeavour.",
        "He was killed in Hawaii in 1779.",
        "He was born in Yorkshire in 1728."
      ],
      "lies": [
        "He discovered the South Pole.",
        "He was Portuguese.",
        "He sailed with Christopher Columbus."
      ]
    },
    {
      "name": "Vasco da Gama",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Vasco_da_Gama.jpg",
      "truths": [
        "He was the first European to reach India by sea.",
        "He was Portuguese.",
        "He sailed around the Cape of Good Hope.",
        "He reached Calicut in 1498."
      ],
      "lies": [
        "He discovered America.",
        "England's king paid for his voyages.",
        "His crew were the first to sail around the world."
      ]
    },
    {
      "name": "David Livingstone",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/David_Livingstone.jpg",
      "truths": [
        "He was a Scottish explorer and missionary in Africa.",
        "He named the Victoria Falls after Queen Victoria.",
        "He was found by Henry Morton Stanley in 1871.",
        "He died in Africa in 1873."
      ],
      "lies": [
        "He was the first person to reach the North Pole.",
        "London was the city of his birth.",
        "He discovered the source of the Amazon."
      ]
    },
    {
      "name": "Tenzing Norgay",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Tenzing_Norgay.jpg",
      "truths": [
        "He reached the summit of Everest with Edmund Hillary in 1953.",
        "He was a Sherpa mountaineer.",
        "He lived in Darjeeling, India.",
        "He had tried to climb Everest several times before 1953."
      ],
      "lies": [
        "He climbed Everest alone.",
        "He was Swiss.",
        "He was the first to reach the South Pole."
      ]
    },
    {
      "name": "Robert Falcon Scott",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Robert_Falcon_Scott.jpg",
      "truths": [
        "He led the Terra Nova expedition to the South Pole.",
        "He reached the South Pole in January 1912.",
        "He found that Amundsen had got there first.",
        "He died on the return journey from the Pole."
      ],
      "lies": [
        "Nobody reached the Pole before him.",
        "He was Norwegian.",
        "He survived and returned home a hero."
      ]
    },
    {
      "name": "Jim Thorpe",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Jim_Thorpe.jpg",
      "truths": [
        "He won Olympic gold in the pentathlon and decathlon in 1912.",
        "He also played professional American football and baseball.",
        "He was Native American.",
        "His Olympic medals were taken away and later restored."
      ],
      "lies": [
        "He won a gold medal in swimming.",
        "He competed for Canada.",
        "He never played professional sport."
      ]
    },
    {
      "name": "Jackie Robinson",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Jackie_Robinson.jpg",
      "truths": [
        "He broke baseball's colour line in 1947.",
        "He played for the Brooklyn Dodgers.",
        "His number 42 is retired by every major-league team.",
        "He was named Rookie of the Year in 1947."
      ],
      "lies": [
        "The New York Yankees were his team.",
        "He was a famous boxer.",
        "He won an Olympic gold medal in the 100 metres."
      ]
    },
    {
      "name": "Diego Maradona",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Diego_Maradona.jpg",
      "truths": [
        "He captained Argentina to win the 1986 World Cup.",
        "He scored the Hand of God goal against England.",
        "He played for Napoli in Italy.",
        "He also played for Barcelona."
      ],
      "lies": [
        "He won three World Cups.",
        "He played for Brazil.",
        "He was a goalkeeper."
      ]
    },
    {
      "name": "Johan Cruyff",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Johan_Cruyff.jpg",
      "truths": [
        "He was a Dutch footballer.",
        "He played for Ajax and Barcelona.",
        "He won the Ballon d'Or three times.",
        "He later coached Barcelona."
      ],
      "lies": [
        "He won the World Cup with the Netherlands.",
        "He was Belgian.",
        "He played for Real Madrid."
      ]
    },
    {
      "name": "Kobe Bryant",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Kobe_Bryant.jpg",
      "truths": [
        "He played his whole NBA career for the Los Angeles Lakers.",
        "He won five NBA championships.",
        "He scored 81 points in one game in 2006.",
        "He won an Oscar for the short film Dear Basketball."
      ],
      "lies": [
        "He played for the Chicago Bulls.",
        "He played college basketball for Duke.",
        "He never won an Olympic gold medal."
      ]
    },
    {
      "name": "Arthur Ashe",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Arthur_Ashe.jpg",
      "truths": [
        "He was the first Black man to win Wimbledon.",
        "He won the first U.S. Open of the open era, in 1968.",
        "He won the Australian Open in 1970.",
        "The main stadium of the U.S. Open is named after him."
      ],
      "lies": [
        "He won the French Open singles title five times.",
        "He was British.",
        "He never played for the United States in the Davis Cup."
      ]
    },
    {
      "name": "Emil Zátopek",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Emil_Zátopek.jpg",
      "truths": [
        "He won the 5000 m, 10,000 m and marathon at the 1952 Olympics.",
        "He was Czechoslovak.",
        "He was nicknamed the Czech Locomotive.",
        "His wife Dana Zátopková won Olympic gold in the javelin."
      ],
      "lies": [
        "He won gold in the 100 metres.",
        "He was Hungarian.",
        "He was a famous swimmer."
      ]
    }
  ]
}
